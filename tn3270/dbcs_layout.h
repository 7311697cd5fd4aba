// Where the double-byte characters of a screen lie, on a Japanese, Chinese or Korean page.
// Between a shift-out (SO, 0E) and the shift-in (SI, 0F) that ends it, or in a field or on
// positions whose character set is the double-byte one (F8), two positions hold one
// character: its left half and its right half. A field attribute ends a shift-out run, and
// a half whose other half would be an attribute is no character (a double-byte character is
// never split by a field). A character may go on from a row's last column into the next row,
// as s3270 shows it.
//
//   std::vector<CellShape> shapes = dbcsLayout(screen);
//   if (shapes[a] == CellShape::Left) draw(doubleByteAt(screen, a), 2);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tn3270/codepage.h"
#include "tn3270/screen.h"

namespace tn3270 {

enum class CellShape : uint8_t {
  Single,    // a single-byte character, a null or a field attribute
  ShiftOut,  // SO: shown as a blank
  ShiftIn,   // SI: shown as a blank
  Left,      // the first byte of a double-byte character
  Right,     // its second byte
};

// The shape of every position of the screen.
std::vector<CellShape> dbcsLayout(const Screen& screen);

// The double byte whose left half is at `left`.
uint16_t doubleByteAt(const Screen& screen, uint16_t left);

// The characters a position shows, as Unicode: the double-byte character on its left half
// (two blanks for a pair of nulls, nothing for a double byte the page lacks), nothing
// on its right half, a blank for SO and SI, and the single-byte character otherwise (a blank
// for a null or an attribute).
std::u32string shownAt(const Screen& screen, const CodePage& page,
                       const std::vector<CellShape>& shapes, uint16_t address);

}  // namespace tn3270
