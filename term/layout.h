// Where things go on the terminal: the host screen from the top left, the OIA line under it,
// the status line under that; and what to say instead when the terminal is too small.
//
// A terminal with a row or two fewer still shows the whole host screen: with one row under it
// (80x25 for a model 2) that row is the OIA, which carries the status line's news; with none
// (80x24) the OIA and the status line fold into one line, drawn over the last rows only while
// there is news, the keyboard waits for the person (an operator error, no connection) or the
// status key was pressed. Text that does not fit its line is word-wrapped onto more lines
// above it, for as long as it is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "term/oia_line.h"
#include "term/status_line.h"
#include "tn3270/oia.h"

namespace term {

// The rows under the host screen.
enum class Room : uint8_t {
  Both,        // the OIA and the status line
  OiaOnly,     // the OIA, with the status line's news
  ScreenOnly,  // none: the folded line is drawn over the screen's last row when shown
};

struct Fit {
  bool fits = false;
  Room room = Room::Both;
  uint16_t neededRows = 0;
  uint16_t neededCols = 0;
};

Fit fitScreen(uint16_t terminalRows, uint16_t terminalCols, uint16_t screenRows,
              uint16_t screenCols);

// The message drawn in place of a screen that does not fit; quitKey as the key table names it.
std::string tooSmallText(uint16_t terminalRows, uint16_t terminalCols, const Fit& fit,
                         const std::string& quitKey);

// What the lines under and over the screen tell.
struct BottomFacts {
  tn3270::Oia oia;
  Hold hold = Hold::None;
  uint16_t cursorRow = 0, cursorCol = 0;
  StatusInfo status;          // its message empty when there is no news
  bool statusWanted = false;  // the status key was pressed lately, or the prefix waits for a key
  uint32_t scrolled = 0;      // steps back over earlier screens
};

// One line drawn at a row of the terminal, exactly the terminal's width.
struct BottomLine {
  uint16_t row = 0;
  std::string text;
  bool reverse = false;  // drawn in reverse video, as the status line is

  bool operator==(const BottomLine&) const = default;
};

// The lines for a screen that fits, from the top down.
std::vector<BottomLine> bottomLines(const Fit& fit, uint16_t terminalRows, uint16_t terminalCols,
                                    uint16_t screenRows, const BottomFacts& facts);

}  // namespace term
