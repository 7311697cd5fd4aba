#include "ehllapi/ps_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tn3270/dbcs_pc_encoding.h"
#include "tn3270/screen_image.h"

namespace ehllapi {
namespace {

using tn3270::Screen;

// A screen on a code page, and what copyPositions gives of it.
class ScreenCopyTest : public testing::Test {
 protected:
  ScreenCopyTest(std::uint16_t rows, std::uint16_t cols, const tn3270::CodePage& page)
      : screen(rows, cols), page(page) {}
  std::string copy(const CopyRules& rules, std::uint16_t at, std::uint16_t count) {
    std::string out(count * rules.bytesPerPosition(), '?');
    out.resize(copyPositions(screen, page, at, count, rules, out.data(), out.size()));
    return out;
  }
  Screen screen;
  const tn3270::CodePage& page;
};

// One 10x4 screen: a protected label, an input field holding "ab" and a null, a
// non-display field holding "pw", and a last field holding a DUP control character.
//   0: attr prot   1-4 "Name"   5: attr input  6-8 "ab\0"   9: attr nondisplay 10-11 "pw"
//  12: attr input  13 DUP 14-39 nulls
class PsTextTest : public ScreenCopyTest {
 protected:
  PsTextTest() : ScreenCopyTest(4, 10, tn3270::defaultCodePage()) {
    screen.cell(0).setAttribute(tn3270::ds::kAttrProtected);
    put(1, "Name");
    screen.cell(5).setAttribute(0);
    put(6, "ab");
    screen.cell(9).setAttribute(tn3270::ds::kAttrNonDisplay);
    put(10, "pw");
    screen.cell(12).setAttribute(tn3270::ds::kAttrModified);
    screen.cell(13).setChar(0x1C);
  }
  void put(std::uint16_t at, std::string_view text) {
    for (char c : text) screen.cell(at++).setChar(page.host(std::uint8_t(c)));
  }
};

TEST_F(PsTextTest, DefaultsShowAttributesNullsAndControlsAsBlanks) {
  EXPECT_EQ(copy(CopyRules{}, 0, 16), std::string(" Name ab  pw    "));
}

struct RulesCase {
  const char* name;
  CopyRules rules;
  std::string expected;  // positions 0..15
};

class CopyRulesTest : public PsTextTest, public testing::WithParamInterface<RulesCase> {};

TEST_P(CopyRulesTest, ShapesTheCopy) {
  EXPECT_EQ(copy(GetParam().rules, 0, 16), GetParam().expected) << GetParam().name;
}

CopyRules with(AttributeMode attributes, bool blankNulls, bool display) {
  CopyRules r;
  r.attributes = attributes;
  r.blankNulls = blankNulls;
  r.display = display;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyRulesTest,
    testing::Values(RulesCase{"ATTRB", with(AttributeMode::Raw, true, true),
                              std::string("\xE0Name\xC0"
                                          "ab \xCCpw\xC1\x1C  ",
                                          16)},
                    RulesCase{"NULLATTRB", with(AttributeMode::Null, true, true),
                              std::string("\0Name\0ab \0pw\0   ", 16)},
                    RulesCase{"NOBLANK", with(AttributeMode::Blank, false, true),
                              std::string(" Name ab\0 pw  \0\0", 16)},
                    RulesCase{"NODISPLAY", with(AttributeMode::Blank, true, false),
                              std::string(" Name ab        ", 16)},
                    RulesCase{"NODISPLAY,NOBLANK", with(AttributeMode::Blank, false, false),
                              std::string(" Name ab\0 \0\0  \0\0", 16)}),
    [](const testing::TestParamInfo<RulesCase>& param) {
      std::string name;
      for (const char* c = param.param.name; *c; ++c) name += std::isalnum(*c) ? *c : '_';
      return name;
    });

TEST_F(PsTextTest, CopyFromTheMiddleKnowsTheFieldItStartsIn) {
  // Position 10 lies in the non-display field that starts at 9.
  CopyRules hide = with(AttributeMode::Blank, true, false);
  EXPECT_EQ(copy(hide, 10, 2), "  ");
  EXPECT_EQ(copy(CopyRules{}, 10, 2), "pw");
}

TEST_F(PsTextTest, NeverWritesPastTheRoomGiven) {
  CopyRules rules;
  rules.eab = true;
  std::string out(7, '#');
  std::size_t written = copyPositions(screen, page, 0, 40, rules, out.data(), 5);
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(out.substr(5), "##");
}

TEST_F(PsTextTest, EabFollowsEachCharacter) {
  screen.cell(5).ext.foreground = 0xF2;  // the input field is red
  screen.cell(7).ext.highlight = 0xF4;   // b underscored
  CopyRules rules;
  rules.eab = true;
  std::string out = copy(rules, 5, 3);
  EXPECT_EQ(out, std::string("\x20\x10"
                             "a\x10"
                             "b\xD0",
                             6));
}

struct EabCase {
  std::uint8_t highlight, colour, fieldAttribute;
  std::uint8_t raw, translated;
};

class EabByte : public testing::TestWithParam<EabCase> {};

TEST_P(EabByte, RawAndTranslatedForms) {
  tn3270::ExtendedAttributes own;
  own.highlight = GetParam().highlight;
  own.foreground = GetParam().colour;
  tn3270::ExtendedAttributes none;
  EXPECT_EQ(eabByte(own, none, GetParam().fieldAttribute, false), GetParam().raw);
  EXPECT_EQ(eabByte(own, none, GetParam().fieldAttribute, true), GetParam().translated);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EabByte,
    testing::Values(EabCase{0, 0, 0, 0x00, 0x02},        // default unprotected: green
                    EabCase{0, 0, 0x20, 0x00, 0x01},     // default protected: blue
                    EabCase{0, 0, 0x28, 0x00, 0x0F},     // protected intensified: white
                    EabCase{0, 0, 0x08, 0x00, 0x04},     // intensified: red
                    EabCase{0xF1, 0xF1, 0, 0x48, 0x01},  // blink, blue
                    EabCase{0xF2, 0xF4, 0, 0xA0, 0x20},  // reverse green: green background
                    EabCase{0xF4, 0xF7, 0, 0xF8, 0x0F},  // underscore white
                    EabCase{0, 0xF3, 0, 0x18, 0x05},     // pink
                    EabCase{0, 0xF5, 0, 0x28, 0x03},     // turquoise
                    EabCase{0, 0xF6, 0, 0x30, 0x0E}));   // yellow

TEST_F(PsTextTest, AttributeByteHasTheTopBitsSet) {
  EXPECT_EQ(attributeByte(0x20), 0xE0);
  EXPECT_EQ(attributeByte(0x0C | 0x01), 0xCD);
}

TEST_F(PsTextTest, SearchTextIsTheWholeBufferOneBytePerPosition) {
  std::string text = searchText(screen, page, CopyRules{});
  ASSERT_EQ(text.size(), 40u);
  EXPECT_EQ(text.substr(0, 13), " Name ab  pw ");
}

// The session's screen image must show what a copy with the default rules shows, for every
// character of every page and for attribute positions, or COPY_PS would change with the path
// it takes.
TEST(ScreenImageText, IsTheDefaultCopyForEveryCharacter) {
  for (const char* name : {"037", "1047", "1141", "german"}) {
    const tn3270::CodePage* page = tn3270::findCodePage(name);
    ASSERT_NE(page, nullptr) << name;
    Screen screen(11, 24);  // 264 positions: every code, then attributes of every kind
    for (unsigned code = 0; code < 256; ++code)
      screen.cell(std::uint16_t(code)).setChar(std::uint8_t(code));
    for (std::uint16_t a = 256; a < screen.size(); ++a)
      screen.cell(a).setAttribute(std::uint8_t(a * 7));
    screen.setCursor(77);
    tn3270::ScreenImage image;
    tn3270::renderText(screen, tn3270::textTable(*page), image);
    std::string copied(screen.size(), '?');
    ASSERT_TRUE(CopyRules{}.showsImage());
    copyPositions(screen, *page, 0, screen.size(), CopyRules{}, copied.data(), copied.size());
    EXPECT_EQ(std::string(image.text, image.header.positions()), copied) << name;
    EXPECT_EQ(image.header.rows, 11);
    EXPECT_EQ(image.header.cols, 24);
    EXPECT_EQ(image.header.cursor, 77);
  }
}

}  // namespace
}  // namespace ehllapi

namespace ehllapi {
namespace {

// A double-byte page: each double-byte character gives its two Shift-JIS bytes on its two
// positions, SO and SI are blanks or, with SO, 0E and 0F; the rules for attributes, nulls and
// non-display fields hold as on other pages, and the default copy is the session's image.
//   0: attr input  1 A  2 SO  3-4 日  5-6 本  7 SI  8 B  9: attr non-display  10 SO  11-12 日
//  13 SI  14-19 nulls
class DoubleBytePsTextTest : public ScreenCopyTest {
 protected:
  DoubleBytePsTextTest() : ScreenCopyTest(2, 10, *tn3270::findCodePage("930")) {
    screen.cell(0).setAttribute(0);
    const std::uint8_t first[] = {0xC1, 0x0E, 0x45, 0x62, 0x45, 0x66, 0x0F, 0xC2};
    for (std::uint16_t i = 0; i < sizeof first; ++i) screen.cell(1 + i).setChar(first[i]);
    screen.cell(9).setAttribute(tn3270::ds::kAttrNonDisplay);
    const std::uint8_t hidden[] = {0x0E, 0x45, 0x62, 0x0F};
    for (std::uint16_t i = 0; i < sizeof hidden; ++i) screen.cell(10 + i).setChar(hidden[i]);
  }
};

TEST_F(DoubleBytePsTextTest, PositionsCountAsOnTheScreen) {
  struct Case {
    const char* name;
    SessionParms parms;
    std::uint16_t from, count;
    std::string expected;
  };
  SessionParms so, noDisplay, nullAttributes;
  so.shiftBytes = true;
  noDisplay.display = false;
  nullAttributes.attributes = AttributeMode::Null;
  nullAttributes.blankNulls = false;
  const Case cases[] = {
      {"defaults", SessionParms{}, 0, 14, " A \x93\xfa\x96\x7b B  \x93\xfa "},
      {"SO", so, 0, 14,
       " A\x0e\x93\xfa\x96\x7b\x0f"
       "B \x0e\x93\xfa\x0f"},
      {"NODISPLAY", noDisplay, 0, 14, " A \x93\xfa\x96\x7b B     "},
      {"NULLATTRB NOBLANK", nullAttributes, 7, 8, std::string(" B\0 \x93\xfa \0", 8)},
      // A copy from a right half gives that half's byte alone.
      {"from a right half", SessionParms{}, 4, 3, "\xfa\x96\x7b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copy(copyRules(c.parms), c.from, c.count), c.expected) << c.name;
  }
  CopyRules eab;
  eab.eab = true;
  std::string pairs = copy(eab, 3, 4);
  ASSERT_EQ(pairs.size(), 8u);
  EXPECT_EQ(std::string({pairs[0], pairs[2], pairs[4], pairs[6]}), "\x93\xfa\x96\x7b");
}

TEST_F(DoubleBytePsTextTest, TheDefaultCopyIsTheImage) {
  tn3270::ScreenImage image;
  tn3270::renderText(screen, tn3270::textTable(page), image);
  tn3270::renderDoubleBytes(screen, *page.doubleByteSet(), image);
  EXPECT_EQ(copy(CopyRules{}, 0, screen.size()), std::string(image.text, screen.size()));
}

TEST(DoubleByteSessionParms, SoAndNoSo) {
  SessionParms p;
  EXPECT_FALSE(p.shiftBytes);
  applySessionOptions(p, "SO");
  EXPECT_TRUE(p.shiftBytes);
  applySessionOptions(p, "SPACESO");
  EXPECT_FALSE(p.shiftBytes);
  applySessionOptions(p, "SO");
  applySessionOptions(p, "NOSO");
  EXPECT_FALSE(p.shiftBytes);
}

}  // namespace
}  // namespace ehllapi
