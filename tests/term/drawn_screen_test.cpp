#include "term/drawn_screen.h"

#include <gtest/gtest.h>

#include "platform/utf8.h"
#include "term/screen_text.h"

namespace term {
namespace {

using tn3270::Screen;

class DrawnScreenTest : public ::testing::Test {
 protected:
  // Puts local text at an address as EBCDIC.
  void text(uint16_t address, std::string_view s) {
    for (char c : s) screen.cell(address++).setChar(page.host(static_cast<uint8_t>(c)));
  }
  DrawnScreen image(bool colour = true) { return drawScreen(screen, page, colour); }
  std::string row(const DrawnScreen& i, uint16_t r) {
    std::string out;
    for (uint16_t c = 0; c < i.cols; ++c) platform::appendUtf8(out, i.at(r, c).glyph);
    return out;
  }

  Screen screen{4, 20};
  const tn3270::CodePage& page = tn3270::defaultCodePage();
};

TEST_F(DrawnScreenTest, UnformattedScreenIsGreenText) {
  text(0, "HELLO");
  screen.setCursor(22);
  DrawnScreen i = image();
  EXPECT_EQ(row(i, 0), "HELLO               ");
  EXPECT_EQ(i.at(0, 0).look.foreground, Colour::Green);
  EXPECT_EQ(i.cursorRow, 1);
  EXPECT_EQ(i.cursorCol, 2);
}

TEST_F(DrawnScreenTest, FieldAttributesChooseColourBoldAndHiding) {
  screen.cell(0).setAttribute(0x20);  // protected
  text(1, "Name");
  screen.cell(5).setAttribute(0x08);  // unprotected, intensified
  text(6, "ada");
  screen.cell(10).setAttribute(0x0C);  // unprotected, non-display
  text(11, "secret");
  screen.cell(17).setAttribute(0x28);  // protected, intensified
  text(18, "OK");
  DrawnScreen i = image();
  EXPECT_EQ(row(i, 0), " Name ada         OK");
  EXPECT_EQ(i.at(0, 1).look, (Look{Colour::Blue, Colour::Default, false}));
  EXPECT_EQ(i.at(0, 6).look, (Look{Colour::Red, Colour::Default, true}));
  EXPECT_EQ(i.at(0, 18).glyph, U'O');
  EXPECT_EQ(i.at(0, 18).look, (Look{Colour::White, Colour::Default, true}));
  // Attribute positions are blanks in the terminal's own colours.
  EXPECT_EQ(i.at(0, 0), DrawnCell{});
  EXPECT_EQ(screenText(i).find("secret"), std::string::npos);
}

TEST_F(DrawnScreenTest, TheLastFieldWrapsToTheTopOfTheScreen) {
  screen.cell(70).setAttribute(0x0C);
  text(74, "hidden");
  text(0, "stillhidden");
  screen.cell(20).setAttribute(0x20);
  text(21, "shown");
  DrawnScreen i = image();
  EXPECT_EQ(row(i, 0), std::string(20, ' '));
  EXPECT_EQ(row(i, 1), " shown              ");
  EXPECT_EQ(row(i, 3), std::string(20, ' '));
}

TEST_F(DrawnScreenTest, ExtendedAttributesOverrideTheBaseColours) {
  screen.cell(0).setAttribute(0x20);
  screen.cell(0).ext.foreground = 0xF6;  // yellow field
  screen.cell(0).ext.highlight = 0xF4;   // underscored
  text(1, "abcd");
  screen.cell(2).ext.foreground = 0xF2;  // one red character
  screen.cell(3).ext.highlight = 0xF2;   // one reversed (not underscored) character
  screen.cell(4).ext.foreground = 0x07;  // a value no 3279 knows: the field's colour
  screen.cell(4).ext.background = 0xF1;
  DrawnScreen i = image();
  EXPECT_EQ(i.at(0, 1).look, (Look{Colour::Yellow, Colour::Default, false, false, false, true}));
  EXPECT_EQ(i.at(0, 2).look.foreground, Colour::Red);
  EXPECT_TRUE(i.at(0, 2).look.underline);
  EXPECT_TRUE(i.at(0, 3).look.reverse);
  EXPECT_FALSE(i.at(0, 3).look.underline);
  EXPECT_EQ(i.at(0, 4).look.foreground, Colour::Yellow);
  EXPECT_EQ(i.at(0, 4).look.background, Colour::Blue);
}

TEST_F(DrawnScreenTest, MonochromeModelDrawsNoColoursButKeepsIntensityAndHighlighting) {
  screen.cell(0).setAttribute(0x28);
  screen.cell(0).ext.foreground = 0xF2;
  text(1, "X");
  screen.cell(5).setAttribute(0x00);
  screen.cell(5).ext.highlight = 0xF1;
  text(6, "Y");
  DrawnScreen i = image(false);
  EXPECT_EQ(i.at(0, 1).look, (Look{Colour::Default, Colour::Default, true}));
  EXPECT_EQ(i.at(0, 6).look, (Look{Colour::Default, Colour::Default, false, true}));
}

TEST_F(DrawnScreenTest, CharactersTheScreenCannotShowAreBlanksExceptDupAndFieldMark) {
  screen.cell(0).setChar(0x1C);  // DUP
  screen.cell(1).setChar(0x1E);  // FIELD MARK
  screen.cell(2).setChar(0x05);  // a control code
  screen.cell(3).setChar(0x00);  // null
  screen.cell(4).setChar(0xC1);  // A
  screen.cell(5).setChar(0x43);  // a-umlaut in 037
  DrawnScreen i = image();
  EXPECT_EQ(row(i, 0).substr(0, 8), "*;  A\u00e4 ");
}

TEST(GlyphOf, TheEuroPagesShowTheEuroSign) {
  const tn3270::CodePage* euro = tn3270::findCodePage("1140");
  ASSERT_NE(euro, nullptr);
  EXPECT_EQ(glyphOf(0x9F, *euro), U'\u20AC');
  EXPECT_EQ(glyphOf(0x9F, tn3270::defaultCodePage()), U'\u00A4');
}

// A host character drawn, and typed back to the same bytes: the local byte a program sees,
// then the host's. The euro sign takes the local byte the page's tables give it.
TEST(GlyphOf, EveryPageDrawsAndTypesItsOwnLetters) {
  struct Case {
    const char* page;
    uint8_t ebcdic;
    uint8_t local;
    char32_t glyph;
    const char* what;
  } cases[] = {
      {"037", 0xC1, 0x41, U'A', "A"},
      {"037", 0x43, 0xE4, U'\u00E4', "a-umlaut"},
      {"037", 0x9F, 0xA4, U'\u00A4', "the currency sign"},
      {"1140", 0x9F, 0xA4, U'\u20AC', "the euro"},
      {"1142", 0x5A, 0xA4, U'\u20AC', "the euro"},
      {"870", 0x9A, 0xB3, U'\u0142', "l-stroke"},
      {"1153", 0x9A, 0xB3, U'\u0142', "l-stroke"},
      {"1153", 0xBA, 0xA3, U'\u0141', "capital L-stroke"},
      {"1153", 0x9F, 0xA4, U'\u20AC', "the euro"},
      {"875", 0xCB, 0xF9, U'\u03C9', "omega"},
      {"4971", 0xCB, 0xF9, U'\u03C9', "omega"},
      {"4971", 0x67, 0xD9, U'\u03A9', "capital omega"},
      {"4971", 0xFC, 0xA4, U'\u20AC', "the euro"},
      {"880", 0x8A, 0xD4, U'\u0434', "de"},
      {"1025", 0x8A, 0xD4, U'\u0434', "de"},
      {"1154", 0x8A, 0xD4, U'\u0434', "de"},
      {"1154", 0xBC, 0xB4, U'\u0414', "capital de"},
      {"1154", 0xE1, 0xFD, U'\u20AC', "the euro"},
      {"1026", 0x6A, 0xFE, U'\u015F', "s-cedilla"},
      {"1155", 0x6A, 0xFE, U'\u015F', "s-cedilla"},
      {"1155", 0x7C, 0xDE, U'\u015E', "capital s-cedilla"},
      {"1155", 0x9F, 0xA4, U'\u20AC', "the euro"},
      {"424", 0x41, 0xE0, U'\u05D0', "alef"},
      {"12712", 0x41, 0xE0, U'\u05D0', "alef"},
      {"12712", 0x71, 0xFA, U'\u05EA', "tav"},
      {"12712", 0x9C, 0xC8, U'\u20AC', "the euro"},
  };
  for (const Case& c : cases) {
    const tn3270::CodePage* page = tn3270::findCodePage(c.page);
    ASSERT_NE(page, nullptr) << c.page;
    EXPECT_EQ(glyphOf(c.ebcdic, *page), c.glyph) << c.page << ": " << c.what << " drawn";
    EXPECT_EQ(page->local(c.ebcdic), c.local) << c.page << ": " << c.what << " to a program";
    std::optional<uint8_t> typed = page->localOf(c.glyph);
    ASSERT_TRUE(typed.has_value()) << c.page << ": " << c.what << " typed";
    EXPECT_EQ(*typed, c.local) << c.page << ": " << c.what << " typed";
    EXPECT_EQ(page->host(*typed), c.ebcdic) << c.page << ": " << c.what << " sent";
  }
}

// A position the host page leaves empty, or fills with a control or a formatting mark, is a
// blank; a character the page lacks cannot be typed, nor a control as if it were text.
TEST(GlyphOf, WhatAPageLacksIsNeitherDrawnNorTyped) {
  struct Drawn {
    const char* page;
    uint8_t ebcdic;
    const char* what;
  } blanks[] = {
      {"875", 0x6A, "a position the Greek page leaves empty"},
      {"880", 0x45, "a position the old Cyrillic page leaves empty"},
      {"12712", 0xFB, "a left-to-right embedding mark"},
      {"1140", 0x25, "line feed"},
  };
  for (const Drawn& d : blanks) {
    EXPECT_EQ(glyphOf(d.ebcdic, *tn3270::findCodePage(d.page)), U' ') << d.page << ": " << d.what;
  }
  struct Typed {
    const char* page;
    char32_t c;
    const char* what;
  } refused[] = {
      {"037", U'\u20AC', "the euro on a page without it"},
      {"1140", U'\u00A4', "the currency sign the euro replaced"},
      {"037", U'\u0142', "l-stroke on a Latin-1 page"},
      {"875", U'\u0436', "zhe on the Greek page"},
      {"1025", U'\u03C9', "omega on a Cyrillic page"},
      {"880", U'{', "a brace on the old Cyrillic page"},
      {"424", U'\u200E', "a left-to-right mark"},
      {"037", U'\t', "a tab"},
      {"037", U'\0', "a null"},
      {"1154", U'\U0001F600', "a character no page has"},
  };
  for (const Typed& t : refused) {
    EXPECT_EQ(tn3270::findCodePage(t.page)->localOf(t.c), std::nullopt) << t.page << ": " << t.what;
  }
}

TEST(ScreenText, RowsWithoutTrailingBlanksInUtf8) {
  tn3270::Screen s(2, 6);
  const tn3270::CodePage& page = tn3270::defaultCodePage();
  s.cell(0).setChar(page.host('h'));
  s.cell(1).setChar(0x43);
  s.cell(8).setChar(page.host('x'));
  EXPECT_EQ(screenText(drawScreen(s, page, true)), "h\u00e4\n  x\n");
}

}  // namespace
}  // namespace term

namespace term {
namespace {

// On a double-byte page a character is one wide glyph on its left half and none on its right
// half; SO and SI are blanks; the cursor on a right half is drawn on the left half.
TEST(DoubleByteDrawnScreen, WideGlyphsOnTheirLeftHalves) {
  const tn3270::CodePage& page = *tn3270::findCodePage("930");
  tn3270::Screen screen(2, 8);
  const uint8_t bytes[] = {0xC1, 0x0E, 0x45, 0x62, 0x45, 0x66, 0x0F, 0x0E, 0x45, 0x62, 0x0F};
  for (uint16_t a = 0; a < sizeof bytes; ++a) screen.cell(a).setChar(bytes[a]);
  screen.setCursor(3);
  DrawnScreen i = drawScreen(screen, page, true);
  std::u32string row0, row1;
  for (uint16_t c = 0; c < 8; ++c) row0 += i.at(0, c).glyph == kNoGlyph ? U'_' : i.at(0, c).glyph;
  for (uint16_t c = 0; c < 3; ++c) row1 += i.at(1, c).glyph == kNoGlyph ? U'_' : i.at(1, c).glyph;
  EXPECT_EQ(row0, U"A \u65E5_\u672C_  ");
  EXPECT_EQ(row1, U"\u65E5_ ");
  EXPECT_EQ(i.cursorCol, 2);
}

}  // namespace
}  // namespace term
