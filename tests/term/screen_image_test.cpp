/*
 * Sets cells, field attributes and extended attributes on a small host screen, draws it through
 * drawScreen and checks the glyph and look of the resulting cells. The fixture's screen has 4 rows
 * of 20 cells, so address a lands at row a / 20, column a % 20. Tests change the screen first and
 * draw afterwards, since the checks read the returned image. The plain-text form, screenText, is
 * made from that image and not from the screen.
 */
#include "term/screen_image.h"

#include <gtest/gtest.h>

#include "term/screen_text.h"

namespace term {
namespace {

using tn3270::Screen;

class ScreenImageTest : public ::testing::Test {
 protected:
  // Puts local text at an address as EBCDIC.
  void text(uint16_t address, std::string_view s) {
    // The cast keeps a char above 0x7F from turning negative before the lookup. Addresses simply
    // count up and don't wrap, so the text must end by cell 79.
    for (char c : s) screen.cell(address++).setChar(page.host(static_cast<uint8_t>(c)));
  }
  ScreenImage image(bool colour = true) { return drawScreen(screen, page, colour); }
  // The result is UTF-8, so its length equals the column count only while the row is pure ASCII.
  std::string row(const ScreenImage& i, uint16_t r) {
    std::string out;
    for (uint16_t c = 0; c < i.cols; ++c) appendUtf8(out, i.at(r, c).glyph);
    return out;
  }

  Screen screen{4, 20};
  const tn3270::CodePage& page = tn3270::defaultCodePage();
};

TEST_F(ScreenImageTest, UnformattedScreenIsGreenText) {
  text(0, "HELLO");
  // Address 22 is 1 * 20 + 2, hence row 1, column 2 below.
  screen.setCursor(22);
  ScreenImage i = image();
  EXPECT_EQ(row(i, 0), "HELLO               ");
  EXPECT_EQ(i.at(0, 0).look.foreground, Colour::Green);
  EXPECT_EQ(i.cursorRow, 1);
  EXPECT_EQ(i.cursorCol, 2);
}

// Without extended colours the protected and intensified bits choose the colour: 0x20 gives blue,
// 0x08 red and 0x28 white, and intensity also sets bold. Each attribute takes up a cell, so "Name"
// starts at 1 and not at 0.
TEST_F(ScreenImageTest, FieldAttributesChooseColourBoldAndHiding) {
  screen.cell(0).setAttribute(0x20);  // protected
  text(1, "Name");
  screen.cell(5).setAttribute(0x08);  // unprotected, intensified
  text(6, "ada");
  screen.cell(10).setAttribute(0x0C);  // unprotected, non-display
  text(11, "secret");
  screen.cell(17).setAttribute(0x28);  // protected, intensified
  text(18, "OK");
  ScreenImage i = image();
  EXPECT_EQ(row(i, 0), " Name ada         OK");
  EXPECT_EQ(i.at(0, 1).look, (Look{Colour::Blue, Colour::Default, false}));
  EXPECT_EQ(i.at(0, 6).look, (Look{Colour::Red, Colour::Default, true}));
  EXPECT_EQ(i.at(0, 18).glyph, U'O');
  EXPECT_EQ(i.at(0, 18).look, (Look{Colour::White, Colour::Default, true}));
  // Attribute positions are blanks in the terminal's own colours.
  EXPECT_EQ(i.at(0, 0), DrawnCell{});
  // Hidden text must be missing from the copied text too, not just drawn invisibly.
  EXPECT_EQ(screenText(i).find("secret"), std::string::npos);
}

TEST_F(ScreenImageTest, TheLastFieldWrapsToTheTopOfTheScreen) {
  // This field covers 71 to 79 and goes on from 0 to 19, where the attribute at 20 ends it. Row 0
  // holds no attribute, so its blanks prove the wrap.
  screen.cell(70).setAttribute(0x0C);
  text(74, "hidden");
  text(0, "stillhidden");
  screen.cell(20).setAttribute(0x20);
  text(21, "shown");
  ScreenImage i = image();
  EXPECT_EQ(row(i, 0), std::string(20, ' '));
  EXPECT_EQ(row(i, 1), " shown              ");
  EXPECT_EQ(row(i, 3), std::string(20, ' '));
}

// A character's own attribute wins over the field's, and the field's wins over the base colour.
// Cell 1 has none of its own and takes both yellow and underline from the field.
TEST_F(ScreenImageTest, ExtendedAttributesOverrideTheBaseColours) {
  screen.cell(0).setAttribute(0x20);
  screen.cell(0).ext.foreground = 0xF6;  // yellow field
  screen.cell(0).ext.highlight = 0xF4;   // underscored
  text(1, "abcd");
  screen.cell(2).ext.foreground = 0xF2;  // one red character
  screen.cell(3).ext.highlight = 0xF2;   // one reversed (not underscored) character
  screen.cell(4).ext.foreground = 0x07;  // a value no 3279 knows: the field's colour
  screen.cell(4).ext.background = 0xF1;
  ScreenImage i = image();
  EXPECT_EQ(i.at(0, 1).look, (Look{Colour::Yellow, Colour::Default, false, false, false, true}));
  EXPECT_EQ(i.at(0, 2).look.foreground, Colour::Red);
  EXPECT_TRUE(i.at(0, 2).look.underline);
  EXPECT_TRUE(i.at(0, 3).look.reverse);
  // A character's highlight replaces the field's instead of adding to it.
  EXPECT_FALSE(i.at(0, 3).look.underline);
  EXPECT_EQ(i.at(0, 4).look.foreground, Colour::Yellow);
  EXPECT_EQ(i.at(0, 4).look.background, Colour::Blue);
}

TEST_F(ScreenImageTest, MonochromeModelDrawsNoColoursButKeepsIntensityAndHighlighting) {
  screen.cell(0).setAttribute(0x28);
  screen.cell(0).ext.foreground = 0xF2;
  text(1, "X");
  screen.cell(5).setAttribute(0x00);
  screen.cell(5).ext.highlight = 0xF1;
  text(6, "Y");
  ScreenImage i = image(false);
  // Field 0x28 would be white and its extended colour red; both are dropped and only bold stays.
  EXPECT_EQ(i.at(0, 1).look, (Look{Colour::Default, Colour::Default, true}));
  EXPECT_EQ(i.at(0, 6).look, (Look{Colour::Default, Colour::Default, false, true}));
}

TEST_F(ScreenImageTest, CharactersTheScreenCannotShowAreBlanksExceptDupAndFieldMark) {
  screen.cell(0).setChar(0x1C);  // DUP
  screen.cell(1).setChar(0x1E);  // FIELD MARK
  screen.cell(2).setChar(0x05);  // a control code
  screen.cell(3).setChar(0x00);  // null
  screen.cell(4).setChar(0xC1);  // A
  screen.cell(5).setChar(0x43);  // a-umlaut in 037
  ScreenImage i = image();
  // The eight bytes cover seven cells, because a-umlaut takes two bytes in UTF-8.
  EXPECT_EQ(row(i, 0).substr(0, 8), "*;  A\u00e4 ");
}

// One EBCDIC byte gives two glyphs, so the page must take part in the choice.
TEST(GlyphOf, TheEuroPagesShowTheEuroSign) {
  const tn3270::CodePage* euro = tn3270::findCodePage("1140");
  ASSERT_NE(euro, nullptr);
  EXPECT_EQ(glyphOf(0x9F, *euro), U'\u20AC');
  EXPECT_EQ(glyphOf(0x9F, tn3270::defaultCodePage()), U'\u00A4');
}

TEST(ScreenText, RowsWithoutTrailingBlanksInUtf8) {
  tn3270::Screen s(2, 6);
  const tn3270::CodePage& page = tn3270::defaultCodePage();
  s.cell(0).setChar(page.host('h'));
  s.cell(1).setChar(0x43);
  // Cell 8 is row 1, column 2 on a screen 6 wide: the two blanks before it stay, those after it
  // go.
  s.cell(8).setChar(page.host('x'));
  EXPECT_EQ(screenText(drawScreen(s, page, true)), "h\u00e4\n  x\n");
}

}  // namespace
}  // namespace term
