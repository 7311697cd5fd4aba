#include "tn3270/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace tn3270 {
namespace {

constexpr uint16_t kAllPages[] = {37,   273,  277,  278,  280,  284,  285,  297,  500,  871, 1047,
                                  1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149};

TEST(CodePage, EveryPageIsABijection) {
  for (uint16_t number : kAllPages) {
    const CodePage* page = findCodePage(std::to_string(number));
    ASSERT_NE(page, nullptr) << number;
    EXPECT_EQ(page->number, number);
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

TEST_P(CodePageGlyphTest, MapsTheNationalCharacter) {
  const CodePage* page = findCodePage(GetParam().name);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->local(GetParam().ebcdic), GetParam().local);
  EXPECT_EQ(page->host(GetParam().local), GetParam().ebcdic);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, CodePageGlyphTest,
    testing::Values(GlyphCase{"037", 0x40, ' '}, GlyphCase{"037", 0xC1, 'A'},
                    GlyphCase{"037", 0xBA, '['}, GlyphCase{"037", 0x5F, 0xAC},   // not sign
                    GlyphCase{"1047", 0xAD, '['}, GlyphCase{"273", 0x7C, 0xA7},  // section sign
                    GlyphCase{"285", 0x5B, 0xA3},                                // pound
                    GlyphCase{"285", 0xA1, 0xAF},   // macron, kept Latin-1
                    GlyphCase{"1140", 0x9F, 0xA4},  // euro at its ISO-8859-15 place
                    GlyphCase{"1142", 0x5A, 0xA4}, GlyphCase{"1143", 0x71, '\\'},
                    GlyphCase{"1149", 0x4A, 0xDE}));

TEST(CodePage, NamesUsersWrite) {
  EXPECT_EQ(&defaultCodePage(), findCodePage("37"));
  EXPECT_EQ(findCodePage("CP037"), findCodePage("037"));
  EXPECT_EQ(findCodePage("German")->number, 273);
  EXPECT_EQ(findCodePage("uk-euro")->number, 1146);
  for (const char* bad : {"", "cp", "38", "037x", "99999999", "-37"}) {
    EXPECT_EQ(findCodePage(bad), nullptr) << bad;
  }
}

TEST(CodePage, GraphicSetsForTheQueryReply) {
  EXPECT_EQ(defaultCodePage().gcsgid, 697);
  EXPECT_EQ(findCodePage("1145")->gcsgid, 695);
  EXPECT_TRUE(findCodePage("1145")->euro);
  EXPECT_FALSE(findCodePage("284")->euro);
}

}  // namespace
}  // namespace tn3270
