#include "term/text_wrap.h"

#include <gtest/gtest.h>

#include "term/notice.h"

namespace term {
namespace {

TEST(TextWrap, BreaksAtBlanksAndInsideLongWords) {
  struct Case {
    const char* text;
    size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"the session stays open", 12, {"the session", "stays open"}},
      {"the session stays open", 22, {"the session stays open"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab   cd", 3, {"ab", "cd"}},
      {"", 5, {}},
      {"\u00e9\u00e9\u00e9 \u20ac", 3, {"\u00e9\u00e9\u00e9", "\u20ac"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapWords(c.text, c.width), c.lines) << c.text;
  EXPECT_EQ(fitColumns("\u00e9t\u00e9", 5), "\u00e9t\u00e9  ");
  EXPECT_EQ(fitColumns("\u00e9t\u00e9", 2), "\u00e9t");
}

TEST(Notice, AMessageIsNewsForAFewSeconds) {
  const Notice::Clock::time_point t0{};
  Notice n;
  EXPECT_FALSE(n.fresh(t0));
  EXPECT_EQ(n.msLeft(t0), -1);
  EXPECT_TRUE(n.see("written", t0));
  EXPECT_FALSE(n.see("written", t0 + std::chrono::seconds(1)));  // the same, still from t0
  EXPECT_TRUE(n.fresh(t0 + std::chrono::seconds(4)));
  EXPECT_EQ(n.msLeft(t0 + std::chrono::seconds(4)), 1000);
  EXPECT_FALSE(n.fresh(t0 + Notice::kLasts));
  // Another message is news from when it came.
  EXPECT_TRUE(n.see("other", t0 + std::chrono::seconds(4)));
  EXPECT_TRUE(n.fresh(t0 + std::chrono::seconds(8)));
}

}  // namespace
}  // namespace term
