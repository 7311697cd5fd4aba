#include "s3270/utf8_text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_transfer_file.h"

namespace {

std::vector<uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Reads the whole file through the UTF-8 layer, in reads of `size` bytes.
std::string readAll(std::string_view utf8, size_t size) {
  testsupport::MemoryTransferFile file(bytes(utf8));
  s3270::Utf8TextFile text(file, tn3270::defaultCodePage());
  std::string out;
  for (;;) {
    std::vector<uint8_t> buffer(size);
    std::optional<size_t> n = text.read(buffer);
    if (!n) return "read failed";
    if (*n == 0) return out;
    out.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*n));
  }
}

TEST(Utf8TextFile, ReadsUtf8AsTheCodePagesCharacters) {
  struct Case {
    std::string_view file;
    std::string want;  // ISO-8859-1, the local set of 037
  };
  const Case cases[] = {
      {"plain\n", "plain\n"},
      {"caf\xc3\xa9 \xc3\xbc", "caf\xe9 \xfc"},
      {"\xe2\x82\xac!", "?!"},  // the euro sign: not in 037
      {"a\xff"
       "b\xc3",
       "ab"},                       // not UTF-8, and a character the end cut
      {"\xf0\x9f\x98\x80x", "?x"},  // outside the page
  };
  // Every read size, so that characters are cut between reads at every place.
  for (const Case& c : cases)
    for (size_t size = 1; size <= 8; ++size) EXPECT_EQ(readAll(c.file, size), c.want) << size;
}

TEST(Utf8TextFile, WritesTheCodePagesCharactersInUtf8) {
  testsupport::MemoryTransferFile file;
  s3270::Utf8TextFile text(file, tn3270::defaultCodePage());
  ASSERT_TRUE(text.write(bytes("caf\xe9\n")));
  ASSERT_TRUE(text.write(bytes("\xfc")));
  EXPECT_EQ(std::string(file.content.begin(), file.content.end()), "caf\xc3\xa9\n\xc3\xbc");
}

}  // namespace
