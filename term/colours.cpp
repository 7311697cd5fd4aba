#include "term/colours.h"

#include <array>

namespace term {

namespace {

// Extended colour values F0 to FF. F0 (neutral) is drawn as the terminal's default; the
// second eight, which a 3279 shows as shades, take the nearest of the first eight.
constexpr std::array<Colour, 16> kExtended = {
    Colour::Default,    // F0 neutral
    Colour::Blue,       // F1
    Colour::Red,        // F2
    Colour::Pink,       // F3
    Colour::Green,      // F4
    Colour::Turquoise,  // F5
    Colour::Yellow,     // F6
    Colour::White,      // F7 neutral white
    Colour::Black,      // F8
    Colour::Blue,       // F9 deep blue
    Colour::Yellow,     // FA orange
    Colour::Pink,       // FB purple
    Colour::Green,      // FC pale green
    Colour::Turquoise,  // FD pale turquoise
    Colour::White,      // FE grey
    Colour::White,      // FF white
};

constexpr uint8_t kHighlightBlink = 0x01, kHighlightReverse = 0x02, kHighlightUnderscore = 0x04,
                  kHighlightIntensify = 0x08;

}  // namespace

Colour baseColour(bool protectedField, bool intensified) {
  if (protectedField) return intensified ? Colour::White : Colour::Blue;
  return intensified ? Colour::Red : Colour::Green;
}

std::optional<Colour> extendedColour(uint8_t value) {
  if (value < 0xF0) return std::nullopt;
  return kExtended[value - 0xF0];
}

bool applyHighlight(uint8_t value, Look& look) {
  if (value == 0) return true;
  if ((value & 0xF0) != 0xF0) return false;
  look.blink = look.blink || (value & kHighlightBlink) != 0;
  look.reverse = look.reverse || (value & kHighlightReverse) != 0;
  look.underline = look.underline || (value & kHighlightUnderscore) != 0;
  look.bold = look.bold || (value & kHighlightIntensify) != 0;
  return true;
}

}  // namespace term
