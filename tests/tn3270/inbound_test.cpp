/*
 * Checks the bytes a terminal sends to its host when a key is pressed or the host asks for a read.
 * Tests set up cells, field attributes and the cursor directly in a Terminal, then compare the
 * output of readModified or readBuffer as hex. Both start with the AID and normally the cursor
 * address; what follows depends on the fields, their modified flags and the reply mode.
 */
#include "tn3270/inbound.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace tn3270 {
namespace {

// Writes characters only. The modified flag of the field stays as its attribute set it, so callers
// choose the attribute themselves.
void putEbcdic(Terminal& t, uint16_t at, std::string_view local) {
  for (char c : local) t.screen.cell(at++).setChar(t.codePage->host(static_cast<uint8_t>(c)));
}

// The screen of a recorded s3270 logon: data at 11, 91 (non-display, MDT preset), 171 and
// 251 (MDT preset), after typing "42", "IBMUSER" and "SECRET".
Terminal recordedLogon() {
  // Each attribute sits one cell before its data. Bit 0x01 is the modified flag, and 0x20 makes
  // the last field protected.
  Terminal t;
  t.screen.cell(10).setAttribute(0x01);
  t.screen.cell(90).setAttribute(0x0D);
  t.screen.cell(170).setAttribute(0x01);
  t.screen.cell(250).setAttribute(0x01);
  t.screen.cell(330).setAttribute(0x20);
  putEbcdic(t, 11, "42");
  putEbcdic(t, 171, "IBMUSER");
  putEbcdic(t, 251, "SECRET");
  t.screen.setCursor(13);
  return t;
}

TEST(Inbound, ReadModifiedMatchesTheRecordedLogon) {
  // Reads as AID 7D, cursor 13 as 40 4D, then order 11 with an address before each modified field.
  // Position 91 is 64 + 27, sent as C1 5B; its field is empty but is still reported by address.
  EXPECT_EQ(test::toHex(readModified(recordedLogon(), ds::kAidEnter, false)),
            test::toHex(test::hex("7D 40 4D 11 40 4B F4 F2 11 C1 5B 11 C2 6B C9 C2 D4 E4 E2 C5 D9"
                                  "11 C3 7B E2 C5 C3 D9 C5 E3")));
}

TEST(Inbound, NullsInsideAFieldAreLeftOut) {
  Terminal t;
  t.screen.cell(0).setAttribute(0x01);
  putEbcdic(t, 1, "A");
  putEbcdic(t, 3, "B");
  putEbcdic(t, 6, "C");
  // The gaps at 2, 4 and 5 vanish, so the host cannot tell from the data where they were.
  EXPECT_EQ(test::toHex(readModified(t, ds::kAidEnter, false)), "7D 40 40 11 40 C1 C1 C2 C3");
}

TEST(Inbound, ShortReadForPaKeysAndClearUnlessReadModifiedAll) {
  Terminal t = recordedLogon();
  for (uint8_t aid : {ds::kAidPa1, ds::kAidPa2, ds::kAidPa3, ds::kAidClear}) {
    EXPECT_EQ(readModified(t, aid, false), std::vector<uint8_t>{aid});
  }
  // More than three bytes means that fields follow the AID and the cursor address.
  EXPECT_GT(readModified(t, ds::kAidPa1, true).size(), 3u);
}

TEST(Inbound, UnformattedScreenSendsItsCharactersWithoutAddresses) {
  Terminal t;
  putEbcdic(t, 0, "HI");
  putEbcdic(t, 1000, "X");
  t.screen.setCursor(2);
  EXPECT_EQ(test::toHex(readModified(t, ds::kAidEnter, false)), "7D 40 C2 C8 C9 E7");
}

TEST(Inbound, BigScreensUseFourteenBitAddresses) {
  Terminal t;
  // 62 by 160 gives 9920 positions, more than 12 bits can address. The last one, 9919, is 26 BF in
  // plain binary.
  t.screen.clear(62, 160);
  t.screen.setCursor(9919);
  EXPECT_EQ(test::toHex(readModified(t, ds::kAidPa1, true)), "6C 26 BF");
}

TEST(Inbound, ReadBufferInExtendedModeSendsSfeWithTheFieldsAttributes) {
  Terminal t;
  t.replyMode = ReplyMode::ExtendedField;
  t.screen.cell(0).setAttribute(0x20);
  t.screen.cell(0).ext.foreground = 0xF2;
  putEbcdic(t, 1, "A");
  std::vector<uint8_t> r = readBuffer(t, ds::kAidNone);
  // The attribute and the colour go out as two type and value pairs after order 29. Unlike Read
  // Modified, the null at position 2 is kept as 00.
  EXPECT_EQ(test::toHex({r.begin(), r.begin() + 11}), "60 40 40 29 02 C0 60 42 F2 C1 00");
  // Three bytes of AID and cursor, six for the field start, and one for each of the other 1919
  // cells.
  EXPECT_EQ(r.size(), 3u + 6u + 1919u);
}

}  // namespace
}  // namespace tn3270
