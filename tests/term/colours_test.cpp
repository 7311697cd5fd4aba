/*
 * Checks with tables of cases how field attributes, extended colour codes and highlight codes
 * become a Colour or the flags of a Look.
 */
#include "term/colours.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(BaseColour, ProtectedAndIntensifiedBitsChooseOneOfFour) {
  struct Case {
    bool protectedField, intensified;
    Colour expected;
  } cases[] = {
      {false, false, Colour::Green},
      {false, true, Colour::Red},
      {true, false, Colour::Blue},
      {true, true, Colour::White},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(baseColour(c.protectedField, c.intensified), c.expected)
        << c.protectedField << c.intensified;
  }
}

// A value outside 0xF0 to 0xFF, such as 0xEF, gives no colour at all, which differs from 0xF0,
// whose answer is the default colour. Several codes share a result: 0xF1 and 0xF9 are both blue.
TEST(ExtendedColour, EveryHostValue) {
  struct Case {
    uint8_t value;
    std::optional<Colour> expected;
  } cases[] = {
      {0x00, std::nullopt},    {0x01, std::nullopt},      {0xEF, std::nullopt},
      {0xF0, Colour::Default}, {0xF1, Colour::Blue},      {0xF2, Colour::Red},
      {0xF3, Colour::Pink},    {0xF4, Colour::Green},     {0xF5, Colour::Turquoise},
      {0xF6, Colour::Yellow},  {0xF7, Colour::White},     {0xF8, Colour::Black},
      {0xF9, Colour::Blue},    {0xFA, Colour::Yellow},    {0xFB, Colour::Pink},
      {0xFC, Colour::Green},   {0xFD, Colour::Turquoise}, {0xFE, Colour::White},
      {0xFF, Colour::White},
  };
  // The cast makes a failure print the number, since a uint8_t would be streamed as a character.
  for (const Case& c : cases) EXPECT_EQ(extendedColour(c.value), c.expected) << int(c.value);
}

// The low bits add up: 0xF2 is reverse and 0xF4 underline, so 0xF6 sets both. 0x41 is refused
// although its lowest bit matches that of blink in 0xF1.
TEST(Highlight, EachBitAndTheirSums) {
  struct Case {
    uint8_t value;
    bool accepted, bold, blink, reverse, underline;
  } cases[] = {
      {0x00, true, false, false, false, false},  {0xF0, true, false, false, false, false},
      {0xF1, true, false, true, false, false},   {0xF2, true, false, false, true, false},
      {0xF4, true, false, false, false, true},   {0xF8, true, true, false, false, false},
      {0xF6, true, false, false, true, true},    {0x41, false, false, false, false, false},
      {0x01, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // A new Look for each row keeps flags from an earlier row out; after a refused value all four
    // must still be off.
    Look look;
    EXPECT_EQ(applyHighlight(c.value, look), c.accepted) << int(c.value);
    EXPECT_EQ(look.bold, c.bold) << int(c.value);
    EXPECT_EQ(look.blink, c.blink) << int(c.value);
    EXPECT_EQ(look.reverse, c.reverse) << int(c.value);
    EXPECT_EQ(look.underline, c.underline) << int(c.value);
  }
}

}  // namespace
}  // namespace term
