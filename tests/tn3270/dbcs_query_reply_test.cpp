// The query replies of a terminal on a double-byte page, byte for byte as s3270 4.1 sends
// them with the same -codepage; single-byte pages keep their replies.
#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tn3270/query_reply.h"

namespace tn3270 {
namespace {

using test::hex;

// The reply with this code from a whole Query Reply record, its length and 81 included.
std::vector<uint8_t> replyOf(const std::vector<uint8_t>& record, uint8_t code) {
  for (size_t at = 1; at + 4 <= record.size();) {
    size_t length = size_t(record[at]) << 8 | record[at + 1];
    if (length < 4 || at + length > record.size()) break;
    if (record[at + 3] == code) return {record.begin() + at, record.begin() + at + length};
    at += length;
  }
  return {};
}

struct PageCase {
  const char* page;
  const char* characterSets;
};

class DbcsQueryReplyTest : public testing::TestWithParam<PageCase> {};

TEST_P(DbcsQueryReplyTest, CharacterSetsAndDbcsAsiaAsS3270SendsThem) {
  Terminal t;
  t.codePage = findCodePage(GetParam().page);
  ASSERT_NE(t.codePage, nullptr);
  std::vector<uint8_t> record = queryReplies(t);
  EXPECT_EQ(replyOf(record, 0x85), hex(GetParam().characterSets));
  EXPECT_EQ(replyOf(record, 0x91), hex("00 0B 81 91 00 03 01 80 03 02 01"));
  EXPECT_EQ(replyOf(record, 0x80), hex("00 0E 81 80 80 81 84 85 86 87 88 91 95 A6"));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DbcsQueryReplyTest,
    testing::Values(PageCase{"cp930",
                             "00 2E 81 85 8E 00 09 0C 00 00 00 00 0B 00 00 00 00 00 00 00 04 94 "
                             "01 22 01 00 F1 00 00 00 00 03 C3 01 36 80 20 F8 12 0C 41 7F 01 72 "
                             "01 2C"},
                    PageCase{"cp939",
                             "00 2E 81 85 8E 00 09 0C 00 00 00 00 0B 00 00 00 00 00 00 00 04 94 "
                             "04 03 01 00 F1 00 00 00 00 03 C3 01 36 80 20 F8 12 0C 41 7F 01 72 "
                             "01 2C"},
                    PageCase{"cp935",
                             "00 2E 81 85 8E 00 09 0C 00 00 00 00 0B 00 00 00 00 00 00 00 04 96 "
                             "03 44 01 00 F1 00 00 00 00 03 C3 01 36 80 20 F8 12 0C 41 7F 04 38 "
                             "03 45"},
                    PageCase{"cp937",
                             "00 2E 81 85 8E 00 09 0C 00 00 00 00 0B 00 00 00 00 00 00 00 04 97 "
                             "00 25 01 00 F1 00 00 00 00 03 C3 01 36 80 20 F8 12 0C 41 7F 03 A7 "
                             "03 43"},
                    PageCase{"cp1388",
                             "00 2E 81 85 8E 00 09 0C 00 00 00 00 0B 00 00 00 00 00 00 00 04 96 "
                             "03 44 01 00 F1 00 00 00 00 03 C3 01 36 80 20 F8 12 0C 41 7F 03 A9 "
                             "03 45"}),
    [](const testing::TestParamInfo<PageCase>& i) { return std::string(i.param.page); });

TEST(DbcsQueryReply, SingleBytePagesSendNoDbcsAsia) {
  Terminal t;
  std::vector<uint8_t> record = queryReplies(t);
  EXPECT_TRUE(replyOf(record, 0x91).empty());
  EXPECT_EQ(replyOf(record, 0x85), hex("00 1B 81 85 82 00 09 0C 00 00 00 00 07 00 10 00 02 B9 "
                                       "00 25 01 00 F1 03 C3 01 36"));
}

}  // namespace
}  // namespace tn3270
