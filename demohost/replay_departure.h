// The screen a replaying host writes when the terminal departs from the recording: what the
// recording expected at which line, what came instead, and that the session ends.
//
//   Departure d{"logon.rec", 14, "field 2,17 holds something else", "Enter ...", "Enter ..."};
//   send(departureScreen(d, 24, 80));
//   log(departureLogLine(d));
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace demohost {

struct Departure {
  std::string recording;  // the file's name
  size_t line = 0;        // the line of the record expected
  std::string why;
  std::string expected;
  std::string came;
};

// An Erase/Write of a screen of rows x cols that restores the keyboard; the text wraps at the
// screen's width and stops at its last row.
std::vector<uint8_t> departureScreen(const Departure& departure, uint16_t rows, uint16_t cols);
// "departed from logon.rec at line 14: field 2,17 holds something else; expected Enter ...;
// came Enter ..."
std::string departureLogLine(const Departure& departure);

}  // namespace demohost
