// The demo application's text on double-byte pages: UTF-8 in, SO and SI runs of the host's
// double bytes, and the same bytes back from the screen.
#include "demohost/dbcs_text.h"

#include <gtest/gtest.h>

#include "demohost/dbcs_greeting.h"
#include "tests/support/hex.h"

namespace demohost {
namespace {

using tn3270::test::hex;

struct TextCase {
  const char* page;
  const char* utf8;
  const char* host;  // what the host writes
};

class DbcsTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(DbcsTextTest, RunsOfDoubleBytesBetweenSoAndSi) {
  const tn3270::CodePage* page = tn3270::findCodePage(GetParam().page);
  ASSERT_NE(page, nullptr);
  std::string text = mixedFromUtf8(GetParam().utf8, *page);
  std::vector<uint8_t> host = mixedToHost(text, *page);
  EXPECT_EQ(host, hex(GetParam().host));
  EXPECT_EQ(mixedFromHost(host, *page), text);
}

INSTANTIATE_TEST_SUITE_P(Cases, DbcsTextTest,
                         testing::Values(TextCase{"930", "日本", "0E 45 62 45 66 0F"},
                                         TextCase{"930", "A日B", "C1 0E 45 62 0F C2"},
                                         TextCase{"935", "中文 A", "0E 5B CF 57 C3 0F 40 C1"},
                                         TextCase{"937", "中文", "0E 4C 84 4C C5 0F"},
                                         TextCase{"933", "한국어", "0E D0 65 8A 82 B4 E1 0F"},
                                         // A character the page lacks altogether.
                                         TextCase{"930", "\xF0\x9F\x98\x80", "6F"}));

TEST(DbcsGreeting, EveryPageSaysItsWordsInOneLine) {
  for (const char* name : {"930", "939", "1390", "1399", "935", "1388", "937", "933", "1364"}) {
    const tn3270::CodePage* page = tn3270::findCodePage(name);
    const Greeting* g = greetingFor(*page);
    ASSERT_NE(g, nullptr) << name;
    for (const char* words : {g->greeting, g->help}) {
      std::string text = mixedFromUtf8(words, *page);
      EXPECT_EQ(text.find('?'), std::string::npos) << name << ": " << words;
      EXPECT_LE(text.size() + 9, 79u) << name << ": " << words;
    }
  }
  EXPECT_EQ(greetingFor(tn3270::defaultCodePage()), nullptr);
}

}  // namespace
}  // namespace demohost
