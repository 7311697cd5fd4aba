/*
 * Feeds parseQueryReply a run of structured fields, each a two-byte length that counts itself, the
 * byte 81, a type code and data, and checks the sizes and abilities gathered in one QueryInfo. A
 * fault sets the error text but does not discard what earlier replies gave, so error and results
 * can both be filled.
 */
#include "demohost/query_reply.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace demohost {
namespace {

using tn3270::test::hex;

// s3270 4.1, model 4, code page 037, after the AID 88.
const char* kObservedModel4 =
    "00 0E 81 80 80 81 84 85 86 87 88 95 A1 A6"
    "00 17 81 81 01 00 00 50 00 2B 01 00 0A 02 E5 00 02 00 6F 09 0C 0D 70"
    "00 08 81 84 00 0D 70 00"
    "00 1B 81 85 82 00 09 0C 00 00 00 00 07 00 10 00 02 B9 00 25 01 00 F1 03 C3 01 36"
    "00 26 81 86 00 10 00 F4 F1 F1 F2 F2 F3 F3 F4 F4 F5 F5 F6 F6 F7 F7"
    "F8 F8 F9 F9 FA FA FB FB FC FC FD FD FE FE FF FF"
    "00 0F 81 87 05 00 F0 F1 F1 F2 F2 F4 F4 F8 F8"
    "00 07 81 88 00 01 02"
    "00 0C 81 95 00 00 40 00 40 00 01 01"
    "00 12 81 A1 00 00 00 00 00 00 00 00 06 A7 F3 F2 F7 F0"
    "00 11 81 A6 00 00 0B 01 00 00 50 00 18 00 50 00 2B";

TEST(QueryReply, ReadsTheObservedModel4Reply) {
  // The literal's lines join without a space, as in A6 followed by 00, so hex() has to read digit
  // pairs, not words.
  QueryInfo q = parseQueryReply(hex(kObservedModel4));
  EXPECT_TRUE(q.error.empty()) << q.error;
  EXPECT_EQ(q.usableColumns, 80);
  EXPECT_EQ(q.usableRows, 43);
  EXPECT_EQ(q.defaultColumns, 80);
  EXPECT_EQ(q.defaultRows, 24);
  EXPECT_EQ(q.alternateColumns, 80);
  EXPECT_EQ(q.alternateRows, 43);
  EXPECT_TRUE(q.colour);
  EXPECT_TRUE(q.highlighting);
}

TEST(QueryReply, MonochromeColorReplyMeansNoColour) {
  // A Color reply alone is not enough: here F1 and F2 both map to 00, whereas the observed reply
  // maps each of them to itself.
  QueryInfo q = parseQueryReply(hex("00 0C 81 86 00 04 00 F4 F1 00 F2 00"));
  EXPECT_FALSE(q.colour);
}

TEST(QueryReply, UsableAreaAloneGivesTheSize) {
  // -oversize 100x40: Usable Area 100 columns, 40 rows.
  QueryInfo q =
      parseQueryReply(hex("00 17 81 81 01 00 00 64 00 28 01 00 0A 02 E5 00 02 00 6F 09 0C 0F A0"));
  EXPECT_EQ(q.usableColumns, 100);
  EXPECT_EQ(q.usableRows, 40);
  // The alternate size is not copied from the usable area; without a reply of type A6 it stays 0.
  EXPECT_EQ(q.alternateRows, 0);
}

TEST(QueryReply, LengthZeroRunsToTheEnd) {
  // A zero length means the rest of the record. The last four bytes, 00 84 and 00 1B, give 132
  // columns and 27 rows.
  QueryInfo q = parseQueryReply(hex("00 00 81 A6 00 00 0B 01 00 00 50 00 18 00 84 00 1B"));
  EXPECT_TRUE(q.error.empty());
  EXPECT_EQ(q.alternateColumns, 132);
  EXPECT_EQ(q.alternateRows, 27);
}

struct BadReply {
  const char* name;
  const char* bytes;
};

class BadQueryReply : public testing::TestWithParam<BadReply> {};

TEST_P(BadQueryReply, KeepsWhatCameBeforeTheFault) {
  // Two good replies come first, and the second, type 87, sets highlighting. That must survive
  // each fault appended here, such as a length of 48 that passes the end.
  std::string bytes =
      std::string("00 07 81 88 00 01 02 00 0F 81 87 05 00 F0 F1 F1 F2 F2 F4 F4 F8 F8 ") +
      GetParam().bytes;
  QueryInfo q = parseQueryReply(hex(bytes));
  EXPECT_FALSE(q.error.empty());
  EXPECT_TRUE(q.highlighting);
}

INSTANTIATE_TEST_SUITE_P(Malformed, BadQueryReply,
                         testing::Values(BadReply{"LengthBeyondRecord", "00 30 81 81 01"},
                                         BadReply{"LengthBelowHeader", "00 02 81 81"},
                                         BadReply{"TruncatedHeader", "00 17"},
                                         BadReply{"NotAQueryReply", "00 05 82 81 00"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace demohost
