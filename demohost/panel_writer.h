// Turns panels into 3270 records for one terminal: a whole screen (Erase/Write, or Erase/Write
// Alternate when the display uses the alternate size), or changes written over the screen the
// terminal shows (Write). Every record ends with the keyboard restored.
//
//   auto record = writePanel(panel, display, tn3270::defaultCodePage());
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "demohost/panel.h"
#include "tn3270/codepage.h"

namespace demohost {

std::vector<uint8_t> writePanel(const Panel& panel, const Display& display,
                                const tn3270::CodePage& codePage);

// Writes `fields` over the current screen (blank-padded to their lengths, so shorter text
// replaces longer), applies `marks` where the terminal takes MF, erases the unprotected cells
// of [eraseFrom, eraseTo) when eraseTo > eraseFrom, and puts the cursor at (row, column).
struct PanelUpdate {
  std::vector<PanelField> fields;
  std::vector<FieldMark> marks;
  uint16_t eraseFrom = 0;
  uint16_t eraseTo = 0;
  uint16_t cursorRow = 0;
  uint16_t cursorColumn = 0;
};
std::vector<uint8_t> writeUpdate(const PanelUpdate& update, const Display& display,
                                 const tn3270::CodePage& codePage);

// A Write that changes nothing but unlocks the keyboard.
std::vector<uint8_t> writeRestore();

}  // namespace demohost
