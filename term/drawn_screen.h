// What the terminal draws for a presentation space: one glyph and look per position, and the
// cursor. Pure: the curses layer only copies it out.
//
//   DrawnScreen image = drawScreen(snapshot.screen, *snapshot.codePage, /*colour=*/true);
//   image.at(0, 0).glyph;  // U+0020 for an attribute position, a null or a hidden character
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "term/colours.h"
#include "tn3270/codepage.h"
#include "tn3270/screen.h"

namespace term {

// The glyph of the right half of a double-byte character: the cell its left half's glyph
// covers, which the terminal leaves as it is.
inline constexpr char32_t kNoGlyph = 0;

struct DrawnCell {
  char32_t glyph = U' ';  // kNoGlyph on a double-byte character's right half
  Look look;

  bool operator==(const DrawnCell&) const = default;
};

struct DrawnScreen {
  uint16_t rows = 0;
  uint16_t cols = 0;
  std::vector<DrawnCell> cells;  // row by row
  uint16_t cursorRow = 0;
  uint16_t cursorCol = 0;
  bool cursorShown = true;  // false while the cursor's row is out of sight (scrolled back)

  const DrawnCell& at(uint16_t row, uint16_t col) const { return cells[row * cols + col]; }
};

// The image of a screen. `colour` is false for a 3278 (monochrome) model: every position in
// the terminal's own colours, intensified fields bold; highlighting still applies.
// Characters come through the code page; a field's non-display data is never drawn; a
// character the screen cannot show (a control code, a position the page has no character
// for) is a blank, except DUP and FIELD MARK, drawn as '*' and ';' as on a 3270. On a
// double-byte page a double-byte character is one wide glyph on its left half (kNoGlyph on
// its right half), and the cursor on a right half is shown on the left half.
DrawnScreen drawScreen(const tn3270::Screen& screen, const tn3270::CodePage& page, bool colour);

// The glyph of one EBCDIC character in the code page.
char32_t glyphOf(uint8_t ebcdic, const tn3270::CodePage& page);

}  // namespace term
