#include "s3270/string_escapes.h"

#include <gtest/gtest.h>

namespace {

// The steps as text, keys in angle brackets, then "!" and the error if any.
std::string describe(std::string_view text) {
  s3270::StringSteps parsed = s3270::parseStringText(text);
  std::string out;
  for (const s3270::StringStep& s : parsed.steps)
    out += s.isKey ? std::string("<") + tn3270::keyName(s.key) + ">" : s.text;
  if (!parsed.error.empty()) out += "!" + parsed.error;
  return out;
}

TEST(StringEscapes, TypesTextAndPressesKeys) {
  const std::pair<const char*, std::string> cases[] = {
      {"plain text", "plain text"},
      {"a\\nb", "a<Enter>b"},
      {"\\t\\T\\r\\b\\f", "<Tab><BackTab><NewLine><Left><Clear>"},
      {"x\\\\y\\\"z", "x\\y\"z"},
      {"\\x41\\101B", "AAB"},
      {"\\pf12\\pa2\\PF3x", "<PF12><PA2><PF3>x"},
      {"\\q", "\\q"},
      {"end\\", "end\\"},
      {"a\\pf25", "a!String(): Invalid \\pf escape"},
      {"a\\xg", "a!String(): Missing hex digits after \\x"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(describe(text), want) << text;
}

}  // namespace
