// The colours and highlighting a 3270 screen position is drawn with, chosen from its field
// attribute and extended attributes; no curses here.
//
//   Colour c = baseColour(/*protectedField=*/true, /*intensified=*/false);  // Colour::Blue
//   std::optional<Colour> x = extendedColour(0xF2);                          // Colour::Red
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace term {

// The eight colours of a 3279 and the terminal's own default.
enum class Colour : uint8_t { Default, Black, Blue, Red, Pink, Green, Turquoise, Yellow, White };
inline constexpr std::size_t kColourCount = 9;

// How one position looks.
struct Look {
  Colour foreground = Colour::Default;
  Colour background = Colour::Default;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;

  bool operator==(const Look&) const = default;
};

// The colour a 3279 gives a field when the host sends no colour: its protected and
// intensified bits choose one of four.
Colour baseColour(bool protectedField, bool intensified);

// The colour for an extended colour value (F0-FF); nothing for 00 (default) or a value no
// 3279 knows, so that the caller falls back to the field's colour.
std::optional<Colour> extendedColour(uint8_t value);

// Applies an extended highlighting value (F1 blink, F2 reverse, F4 underscore, F8 intensify,
// and their sums) to a look. F0 and 00 change nothing; false for a value with other bits.
bool applyHighlight(uint8_t value, Look& look);

}  // namespace term
