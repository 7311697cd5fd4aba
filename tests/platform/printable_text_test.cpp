// Text shown on a terminal: every control character becomes '?', everything else stays.
#include "platform/printable_text.h"

#include <gtest/gtest.h>

namespace {

TEST(Printable, ControlCharactersBecomeQuestionMarks) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"TRANS03 File transfer complete", "TRANS03 File transfer complete"},
      {"a\x1b]2;owned\x07z", "a?]2;owned?z"},  // C0: ESC, BEL
      {std::string("\0\x1f\x20", 3), "?? "},
      {"\x7f\x80\x9b\x9f", "????"},      // DEL and C1
      {"\xa0\xe9\xff", "\xa0\xe9\xff"},  // Latin-1 letters and UTF-8 bytes pass
  };
  for (const Case& c : cases) EXPECT_EQ(platform::printable(c.in), c.out);
}

}  // namespace
