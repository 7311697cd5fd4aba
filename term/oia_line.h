// The operator information area drawn under the screen, as text: connection, keyboard lock
// as a 3270 shows it (X clock, X SYSTEM, X PROT ...), insert mode, LU and cursor position.
//
//   oiaLine(oia, Hold::None, 6, 15, 80);
//   // "4A      X PROT                Ins   TN3270E  LU DEMOLU01                    007/016"
//   oiaWithNews(oia, Hold::None, 6, 15, 80, "screen appended to talvor-screen.txt");
//   // {"4A      X PROT                Ins   screen appended to talvor-screen.txt    007/016"}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tn3270/oia.h"

namespace term {

// Columns of the parts of the line.
inline constexpr uint16_t kOiaLockColumn = 8;
inline constexpr uint16_t kOiaInsertColumn = 30;
inline constexpr uint16_t kOiaConnectionColumn = 36;

// Who keeps the keyboard from the person besides the host.
enum class Hold : uint8_t {
  None,
  Reserved,  // a program holds RESERVE
  Taken,     // a person at another terminal has taken the session over
};

// What the keyboard lock shows ("X clock"); empty while the keyboard is free. A hold shows
// ("X Reserved", "X Taken") when the host leaves the keyboard free.
// `scrolled` steps back over earlier screens shows "X Scrolled 2", as c3270 does: keys for the
// host are refused until the live screen is back.
std::string lockText(const tn3270::Oia& oia, Hold hold, uint32_t scrolled = 0);

// The whole line, exactly `width` characters (cursor row and column are 0-based here, shown
// from 1).
std::string oiaLine(const tn3270::Oia& oia, Hold hold, uint16_t cursorRow, uint16_t cursorCol,
                    uint16_t width, uint32_t scrolled = 0);

// The OIA line carrying news (a message, or the whole status line) in place of its protocol
// and LU, between column 36 and the cursor position. News too long for that place goes on
// lines of its own above, word-wrapped at the whole width, and the OIA keeps its protocol and
// LU. The last line is the OIA's; each is exactly `width` characters.
std::vector<std::string> oiaWithNews(const tn3270::Oia& oia, Hold hold, uint16_t cursorRow,
                                     uint16_t cursorCol, uint16_t width, const std::string& news,
                                     uint32_t scrolled = 0);

}  // namespace term
