#include "s3270/script_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptText, CarriesUtf8ThroughTheCodePagesLocalCharacters) {
  const tn3270::CodePage& latin = tn3270::defaultCodePage();
  EXPECT_EQ(s3270::localFromUtf8("caf\xC3\xA9 \xE2\x82\xAC!", latin), "caf\xE9 !");
  EXPECT_EQ(s3270::utf8FromLocal("caf\xE9", latin), "caf\xC3\xA9");
  const tn3270::CodePage& euro = *tn3270::findCodePage("1140");
  std::string local = s3270::localFromUtf8("\xE2\x82\xAC", euro);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(s3270::utf8FromLocal(local, euro), "\xE2\x82\xAC");
  const tn3270::CodePage& greek = *tn3270::findCodePage("875");
  EXPECT_EQ(s3270::utf8FromLocal(s3270::localFromUtf8("\xCF\x89", greek), greek), "\xCF\x89");
}

TEST(ScriptText, DropsBytesThatAreNotUtf8) {
  const tn3270::CodePage& latin = tn3270::defaultCodePage();
  const std::pair<std::string, std::string> cases[] = {
      {"x\xE9y", "xy"},            // a Latin-1 byte alone
      {"a\xC3", "a"},              // cut short at the end
      {"\xC0\x80z", "z"},          // an overlong lead
      {"\xF8\x88\x80\x80z", "z"},  // no such lead
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(s3270::localFromUtf8(in, latin), want);
}

}  // namespace
