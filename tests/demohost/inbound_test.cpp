/*
 * Feeds hand-written hex records to the two inbound 3270 parsers and checks what comes out.
 * parseReadModified turns a record into AID, cursor and changed fields; parseReadBuffer gives a
 * whole screen image with its attributes. Both take the number of screen positions, against which
 * addresses or the position count are checked. Both return a result whose value is read only once
 * ok() holds, so the tests assert that first.
 */
#include "demohost/inbound.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace demohost {
namespace {

using tn3270::test::hex;
using tn3270::test::toHex;

// The addresses are in the 12-bit form, six low bits from each byte: C1 5B is 1 * 64 + 27 = 91,
// and the cursor 40 4D is 0 * 64 + 13. The second field has an address but no bytes after it; it
// still counts as a field, with empty data.
TEST(ReadModified, ParsesTheObservedEnterRecord) {
  // s3270 after typing into four fields of a 24x80 screen (TN3270E header removed).
  auto in = parseReadModified(hex("7D 40 4D"
                                  "11 40 4B F4 F2"
                                  "11 C1 5B"
                                  "11 C2 6B C9 C2 D4 E4 E2 C5 D9"
                                  "11 C3 7B E2 C5 C3 D9 C5 E3"),
                              1920);
  ASSERT_TRUE(in.ok()) << in.error;
  EXPECT_EQ(in.value.aid, 0x7D);
  EXPECT_EQ(in.value.cursor, 13);
  ASSERT_EQ(in.value.fields.size(), 4u);
  EXPECT_EQ(in.value.fields[0].address, 11);
  EXPECT_EQ(toHex(in.value.fields[0].data), "F4 F2");
  EXPECT_EQ(in.value.fields[1].address, 91);
  EXPECT_TRUE(in.value.fields[1].data.empty());
  EXPECT_EQ(in.value.fields[2].address, 171);
  EXPECT_EQ(in.value.fields[3].address, 251);
  EXPECT_EQ(toHex(in.value.fields[3].data), "E2 C5 C3 D9 C5 E3");
}

// One byte is a whole record for these AIDs. The Enter AID 7D alone is refused, as the malformed
// cases below show.
TEST(ReadModified, ShortReadsCarryOnlyTheAid) {
  for (uint8_t aid : std::vector<uint8_t>{0x6C, 0x6E, 0x6B, 0x6D, 0x6A}) {
    auto in = parseReadModified(std::vector<uint8_t>{aid}, 1920);
    ASSERT_TRUE(in.ok()) << int(aid);
    EXPECT_TRUE(in.value.shortRead);
    EXPECT_EQ(in.value.aid, aid);
  }
}

// 12 bits reach only position 4095, and this screen has 9920. With the top two bits of the first
// byte clear, the pair is plain binary: 13 88 is 0x1388 = 5000.
TEST(ReadModified, FourteenBitAddressesOnLargeScreens) {
  auto in = parseReadModified(hex("7D 13 88 11 13 89 C1"), 62 * 160);
  ASSERT_TRUE(in.ok()) << in.error;
  EXPECT_EQ(in.value.cursor, 5000);
  ASSERT_EQ(in.value.fields.size(), 1u);
  EXPECT_EQ(in.value.fields[0].address, 5001);
}

// The two 00 bytes between C1 and C2 are dropped and the rest closes up.
TEST(ReadModified, NullsInsideAFieldAreNotData) {
  auto in = parseReadModified(hex("7D 40 40 11 40 41 C1 00 00 C2"), 1920);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(toHex(in.value.fields[0].data), "C1 C2");
}

TEST(ReadModified, UnformattedScreenHasDataWithoutAddress) {
  auto in = parseReadModified(hex("7D 40 43 C8 C9"), 1920);
  ASSERT_TRUE(in.ok());
  EXPECT_TRUE(in.value.fields.empty());
  EXPECT_EQ(toHex(in.value.unformatted), "C8 C9");
}

// One malformed record, used by both parsers' suites. The name becomes part of the test name, so
// it must be unique within its suite and hold only letters and digits.
struct BadRecord {
  const char* name;
  const char* bytes;
};

class BadReadModified : public testing::TestWithParam<BadRecord> {};

TEST_P(BadReadModified, IsRefusedWithAReason) {
  auto in = parseReadModified(hex(GetParam().bytes), 1920);
  EXPECT_FALSE(in.ok());
}

// With 1920 positions the last valid address is 1919. 07 80 is 1920, one too far, and 7F 7F is 63
// * 64 + 63 = 4095.
INSTANTIATE_TEST_SUITE_P(
    Malformed, BadReadModified,
    testing::Values(BadRecord{"Empty", ""}, BadRecord{"EnterWithoutCursor", "7D"},
                    BadRecord{"HalfACursor", "7D 40"},
                    BadRecord{"CursorBeyondScreen", "7D 07 80"},  // 14-bit 1920
                    BadRecord{"TruncatedSba", "7D 40 40 11 40"},
                    BadRecord{"SbaBeyondScreen", "7D 40 40 11 7F 7F C1"}),
    [](const auto& p) { return std::string(p.param.name); });

// A 2x4 screen: field attributes at 0 (protected) and 4 (unprotected, "AB").
TEST(ReadBuffer, GivesEveryPositionAndTheAttributes) {
  // 1D and its attribute byte fill one position together, so two attributes and six characters
  // make the eight. That position reads 00 in the characters. Only the low six bits of the
  // attribute are kept: 60 becomes 0x20 and 40 becomes 0x00.
  auto image = parseReadBuffer(hex("60 40 45 1D 60 C8 C9 00 1D 40 C1 C2 00"), 8);
  ASSERT_TRUE(image.ok()) << image.error;
  EXPECT_EQ(image.value.aid, 0x60);
  EXPECT_EQ(image.value.cursor, 5);
  EXPECT_EQ(toHex(image.value.characters), "00 C8 C9 00 00 C1 C2 00");
  ASSERT_EQ(image.value.attributes.size(), 2u);
  EXPECT_EQ(image.value.attributes[0], (std::pair<uint16_t, uint8_t>{0, 0x20}));
  EXPECT_EQ(image.value.attributes[1], (std::pair<uint16_t, uint8_t>{4, 0x00}));
}

TEST(ReadBuffer, ReadsExtendedFieldsAndSkipsCharacterAttributes) {
  // 29 02 starts a field with two type and value pairs. The C0 pair holds the field attribute, F0,
  // kept as 0x30. 28 42 F4 sets a character attribute and takes no position, so one field start
  // and three characters fill the four positions.
  auto image = parseReadBuffer(hex("60 40 40 29 02 C0 F0 42 F2 28 42 F4 C1 C2 C3"), 4);
  ASSERT_TRUE(image.ok()) << image.error;
  EXPECT_EQ(toHex(image.value.characters), "00 C1 C2 C3");
  ASSERT_EQ(image.value.attributes.size(), 1u);
  EXPECT_EQ(image.value.attributes[0].second, 0x30);
}

class BadReadBuffer : public testing::TestWithParam<BadRecord> {};

TEST_P(BadReadBuffer, IsRefusedWithAReason) {
  EXPECT_FALSE(parseReadBuffer(hex(GetParam().bytes), 4).ok());
}

// The screen has four positions. In TruncatedSf the 1D would be the fourth, so the count alone
// would not reveal the missing attribute byte. In TruncatedSfe two pairs are announced but the
// second lacks its value.
INSTANTIATE_TEST_SUITE_P(Malformed, BadReadBuffer,
                         testing::Values(BadRecord{"TooFewPositions", "60 40 40 C1 C2"},
                                         BadRecord{"TooManyPositions", "60 40 40 C1 C2 C3 C4 C5"},
                                         BadRecord{"TruncatedSf", "60 40 40 C1 C2 C3 1D"},
                                         BadRecord{"TruncatedSfe", "60 40 40 29 02 C0 F0 42"},
                                         BadRecord{"TruncatedSa", "60 40 40 C1 C2 C3 28 42"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace demohost
