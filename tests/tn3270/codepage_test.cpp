/*
 * Looks up EBCDIC code pages by number or name and checks their byte tables and the properties
 * reported to the host. For each page, local turns an EBCDIC byte into a byte of the page's local
 * set and host turns it back. The round trip shows that no byte is lost, and the sample characters
 * show that bytes go to the right places.
 */
#include "tn3270/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace tn3270 {
namespace {

// The round-trip test covers just the pages listed here, so a new page has to be added by hand.
constexpr uint16_t kAllPages[] = {37,   273,  277,  278,  280,  284,  285,  297,  500,  871,  1047,
                                  1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149, 870,
                                  1153, 875,  4971, 880,  1025, 1154, 1026, 1155, 424,  12712};

TEST(CodePage, EveryPageIsABijection) {
  for (uint16_t number : kAllPages) {
    const CodePage* page = findCodePage(std::to_string(number));
    ASSERT_NE(page, nullptr) << number;
    EXPECT_EQ(page->number, number);
    // If all 256 bytes come back unchanged, no two share a local byte, so this one direction
    // proves the bijection. The counter is an int because a uint8_t would wrap at 255 and loop
    // forever.
    for (int b = 0; b < 256; ++b) {
      ASSERT_EQ(page->host(page->local(uint8_t(b))), b) << number << " byte " << b;
    }
  }
}

struct GlyphCase {
  const char* name;
  uint8_t ebcdic;
  uint8_t local;
};

class CodePageGlyphTest : public testing::TestWithParam<GlyphCase> {};

// A page with two characters swapped would still pass the round trip, so known pairs are checked
// both ways.
TEST_P(CodePageGlyphTest, MapsTheNationalCharacter) {
  const CodePage* page = findCodePage(GetParam().name);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->local(GetParam().ebcdic), GetParam().local);
  EXPECT_EQ(page->host(GetParam().local), GetParam().ebcdic);
}

// The third value is a byte of the page's own local set, not a Unicode number, so the same byte
// can mean different characters: 0xB4 is a Cyrillic letter under ISO-8859-5 only.
INSTANTIATE_TEST_SUITE_P(
    Samples, CodePageGlyphTest,
    testing::Values(GlyphCase{"037", 0x40, ' '}, GlyphCase{"037", 0xC1, 'A'},
                    GlyphCase{"037", 0xBA, '['}, GlyphCase{"037", 0x5F, 0xAC},   // not sign
                    GlyphCase{"1047", 0xAD, '['}, GlyphCase{"273", 0x7C, 0xA7},  // section sign
                    GlyphCase{"285", 0x5B, 0xA3},                                // pound
                    GlyphCase{"285", 0xA1, 0xAF},   // macron, kept Latin-1
                    GlyphCase{"1140", 0x9F, 0xA4},  // euro at its ISO-8859-15 place
                    GlyphCase{"1142", 0x5A, 0xA4}, GlyphCase{"1143", 0x71, '\\'},
                    GlyphCase{"1149", 0x4A, 0xDE},
                    GlyphCase{"870", 0x9A, 0xB3},    // l with stroke, ISO-8859-2
                    GlyphCase{"1153", 0x9F, 0xA4},   // euro where ISO-8859-2 has the currency sign
                    GlyphCase{"875", 0x67, 0xD9},    // capital omega, ISO-8859-7
                    GlyphCase{"4971", 0xFC, 0xA4},   // euro, ISO-8859-7's own
                    GlyphCase{"880", 0xBC, 0xB4},    // capital de, ISO-8859-5
                    GlyphCase{"1025", 0xBC, 0xB4},   // capital de
                    GlyphCase{"1154", 0xE1, 0xFD},   // euro where ISO-8859-5 has the section sign
                    GlyphCase{"1026", 0x6A, 0xFE},   // s with cedilla, ISO-8859-9
                    GlyphCase{"1155", 0x9F, 0xA4},   // euro
                    GlyphCase{"424", 0x41, 0xE0},    // alef, ISO-8859-8
                    GlyphCase{"12712", 0x41, 0xE0},  // alef
                    GlyphCase{"12712", 0x9C, 0xC8}   // euro at a byte ISO-8859-8 leaves free
                    ));

TEST(CodePage, NamesUsersWrite) {
  // Pointers are compared, not contents: different spellings must lead to the same page object.
  EXPECT_EQ(&defaultCodePage(), findCodePage("37"));
  EXPECT_EQ(findCodePage("CP037"), findCodePage("037"));
  EXPECT_EQ(findCodePage("German")->number, 273);
  EXPECT_EQ(findCodePage("uk-euro")->number, 1146);
  // Rejected are an empty name, a prefix without a number, an unknown page, trailing letters, a
  // number too big for 16 bits and a sign.
  for (const char* bad : {"", "cp", "38", "037x", "99999999", "-37"}) {
    EXPECT_EQ(findCodePage(bad), nullptr) << bad;
  }
}

// The euro flag tells the Spanish pages 284 and 1145 apart.
TEST(CodePage, GraphicSetsForTheQueryReply) {
  EXPECT_EQ(defaultCodePage().gcsgid, 697);
  EXPECT_EQ(findCodePage("1145")->gcsgid, 695);
  EXPECT_TRUE(findCodePage("1145")->euro);
  EXPECT_FALSE(findCodePage("284")->euro);
  EXPECT_EQ(findCodePage("870")->gcsgid, 959);
}

// The CCSID of each page's local set, as QUERY_SYSTEM reports it.
TEST(CodePage, LocalSets) {
  struct Case {
    const char* page;
    uint16_t localSet;
  };
  // Page 1141 reports 923 where 037 has 819, but the other euro pages report the same set as their
  // counterparts: 1153 has 912 like latin2, and 1155 has 920 like turkish. The euro flag alone
  // therefore doesn't determine the local set.
  for (Case c :
       {Case{"037", 819}, Case{"1141", 923}, Case{"latin2", 912}, Case{"1153", 912},
        Case{"greek", 813}, Case{"4971", 813}, Case{"russian", 915}, Case{"cyrillic-euro", 915},
        Case{"turkish", 920}, Case{"1155", 920}, Case{"hebrew", 916}, Case{"hebrew-euro", 916}}) {
    ASSERT_NE(findCodePage(c.page), nullptr) << c.page;
    EXPECT_EQ(findCodePage(c.page)->localSet, c.localSet) << c.page;
  }
}

}  // namespace
}  // namespace tn3270
