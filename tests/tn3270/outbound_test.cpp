#include "tn3270/outbound.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tn3270/inbound.h"

namespace tn3270 {
namespace {

using test::hex;

Terminal model2() {
  return Terminal{};
}

Terminal model4() {
  Terminal t;
  t.alternateRows = 43;
  return t;
}

std::string text(const Terminal& t, uint16_t from, uint16_t count) {
  std::string s;
  for (uint16_t a = from; a < from + count; ++a) {
    const Cell& c = t.screen.cell(a);
    s += c.isAttribute ? '|' : c.value == 0 ? '.' : static_cast<char>(t.codePage->local(c.value));
  }
  return s;
}

TEST(Outbound, EraseWriteBuildsFieldsAndPlacesTheCursor) {
  Terminal t = model2();
  // EW, WCC C3, SF protected "HI", SBA row 2 col 1, SF unprotected, IC
  OutboundResult r = applyOutbound(hex("F5 C3 1D 60 C8 C9 11 C1 50 1D 40 13"), t);
  EXPECT_EQ(r.verdict, Verdict::Ok);
  EXPECT_TRUE(r.restoreKeyboard);
  EXPECT_TRUE(r.screenChanged);
  EXPECT_EQ(text(t, 0, 4), "|HI.");
  EXPECT_TRUE(t.screen.cell(80).isAttribute);
  EXPECT_EQ(t.screen.cursor(), 81);
  ASSERT_EQ(t.screen.fields().size(), 2u);
  EXPECT_TRUE(t.screen.fields()[0].isProtected());
}

TEST(Outbound, WriteStartsAtTheCursorAndKeepsTheScreen) {
  Terminal t = model2();
  applyOutbound(hex("F5 C2 11 40 45 13 C1 C1"), t);      // cursor 5, "AA" at 5
  OutboundResult r = applyOutbound(hex("F1 C0 C2"), t);  // W: "B" at the cursor
  EXPECT_FALSE(r.restoreKeyboard);
  EXPECT_EQ(text(t, 4, 3), ".BA");
  EXPECT_EQ(t.screen.cursor(), 5);  // no IC: the cursor stays
}

TEST(Outbound, EraseWriteAlternateTakesTheModelSizeAndEraseWriteTheDefault) {
  Terminal t = model4();
  applyOutbound(hex("7E C3"), t);
  EXPECT_EQ(t.screen.rows(), 43);
  applyOutbound(hex("F5 C3"), t);
  EXPECT_EQ(t.screen.rows(), 24);
  // An address valid only on the alternate screen is an error after EW.
  OutboundResult r = applyOutbound(hex("F1 C3 11 33 40 C1"), t);  // 14-bit address 3392
  EXPECT_EQ(r.verdict, Verdict::BadAddress);
}

TEST(Outbound, RepeatToAddressWithGraphicEscape) {
  Terminal t = model2();
  OutboundResult r = applyOutbound(hex("F5 C3 11 40 41 3C 40 45 08 AD"), t);  // RA 1..5 GE AD
  EXPECT_EQ(r.verdict, Verdict::Ok);
  for (uint16_t a = 1; a < 5; ++a) {
    EXPECT_EQ(t.screen.cell(a).value, 0xAD) << a;
    EXPECT_EQ(t.screen.cell(a).ext.charset, ds::kCharsetAlternate) << a;
  }
  EXPECT_EQ(t.screen.cell(5).value, 0);
}

TEST(Outbound, RepeatToAddressToItselfFillsTheWholeBuffer) {
  Terminal t = model2();
  applyOutbound(hex("F5 C3 11 40 4A 3C 40 4A 5C"), t);  // RA from 10 to 10: '*'
  for (uint16_t a = 0; a < 1920; ++a) ASSERT_EQ(t.screen.cell(a).value, 0x5C) << a;
}

TEST(Outbound, RepeatToAddressWrapsPastTheEnd) {
  Terminal t = model2();
  applyOutbound(hex("F5 C3 11 5D 7E 3C 40 42 C1"), t);  // from 1918 to 2: 1918 1919 0 1
  EXPECT_EQ(text(t, 1917, 3), ".AA");
  EXPECT_EQ(text(t, 0, 3), "AA.");
}

TEST(Outbound, EraseUnprotectedToAddressAcrossTheWrapSparesProtectedFields) {
  Terminal t = model2();
  // Unprotected field at 1900 with data up to 1919, protected field at 0 with "PP",
  // unprotected field at 3 with "UU".
  applyOutbound(hex("F5 C3 11 5D 6C 1D 40 3C 40 40 C1 1D 60 D7 D7 1D 40 E4 E4"), t);
  ASSERT_EQ(text(t, 1918, 2), "AA");
  OutboundResult r = applyOutbound(hex("F1 C3 11 5D 70 12 40 46"), t);  // EUA 1904 -> 6
  EXPECT_EQ(r.verdict, Verdict::Ok);
  EXPECT_EQ(text(t, 1901, 3), "AAA");  // before the start: untouched
  EXPECT_EQ(text(t, 1904, 16), "................");
  EXPECT_EQ(text(t, 0, 6), "|PP|..");  // protected kept, unprotected nulled
}

TEST(Outbound, StartFieldExtendedWithSeveralPairs) {
  Terminal t = model2();
  // SFE 3 pairs: attribute 20 (protected), foreground F2 red, highlight F4 underscore
  OutboundResult r = applyOutbound(hex("F5 C3 29 03 C0 60 42 F2 41 F4 C1"), t);
  EXPECT_EQ(r.verdict, Verdict::Ok);
  const Cell& c = t.screen.cell(0);
  EXPECT_TRUE(c.isAttribute);
  EXPECT_EQ(c.value, 0x20);
  EXPECT_EQ(c.ext.foreground, 0xF2);
  EXPECT_EQ(c.ext.highlight, 0xF4);
  EXPECT_EQ(t.screen.cell(1).value, 0xC1);
}

TEST(Outbound, SetAttributeAppliesToTheFollowingCharactersOnly) {
  Terminal t = model2();
  applyOutbound(hex("F5 C3 C1 28 42 F6 C2 28 00 00 C3"), t);
  EXPECT_EQ(t.screen.cell(0).ext.foreground, 0);
  EXPECT_EQ(t.screen.cell(1).ext.foreground, 0xF6);
  EXPECT_EQ(t.screen.cell(2).ext.foreground, 0);
}

TEST(Outbound, ModifyFieldChangesAnAttributeAndSkipsANonAttribute) {
  Terminal t = model2();
  applyOutbound(hex("F5 C3 1D 40 C1"), t);
  OutboundResult r = applyOutbound(hex("F1 C3 11 40 40 2C 02 C0 60 42 F1 C2"), t);
  EXPECT_EQ(r.verdict, Verdict::Ok);
  EXPECT_EQ(t.screen.cell(0).value, 0x20);
  EXPECT_EQ(t.screen.cell(0).ext.foreground, 0xF1);
  EXPECT_EQ(t.screen.cell(1).value, 0xC2);  // "B" after the modified attribute
  // On a character position MF does nothing and does not move: "C" overwrites position 1.
  applyOutbound(hex("F1 C3 11 40 41 2C 01 C0 60 C3"), t);
  EXPECT_FALSE(t.screen.cell(1).isAttribute);
  EXPECT_EQ(t.screen.cell(1).value, 0xC3);
}

struct ProgramTabCase {
  const char* name;
  const char* record;
  uint16_t cursor;   // where IC after the PT put the cursor
  const char* row0;  // the first 12 positions afterwards
};

class ProgramTab : public testing::TestWithParam<ProgramTabCase> {};

TEST_P(ProgramTab, MovesAsTheOrderSays) {
  Terminal t = model2();
  // Protected field at 0 ("PROT"), unprotected at 5 ("XXXX"), protected at 10.
  applyOutbound(hex("F5 C3 1D 60 D7 D9 D6 E3 1D 40 E7 E7 E7 E7 1D 60"), t);
  applyOutbound(hex(GetParam().record), t);
  EXPECT_EQ(t.screen.cursor(), GetParam().cursor);
  EXPECT_EQ(text(t, 0, 12), GetParam().row0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ProgramTab,
    testing::Values(
        // From a protected position to the next unprotected field's first position.
        ProgramTabCase{"FromProtected", "F1 C3 11 40 41 05 13", 6, "|PROT|XXXX|."},
        // On an unprotected attribute: just one step.
        ProgramTabCase{"OnUnprotectedAttribute", "F1 C3 11 40 45 05 13", 6, "|PROT|XXXX|."},
        // After data: the rest of the field is nulled first.
        ProgramTabCase{"AfterDataNullsTheRest", "F1 C3 11 40 46 C1 05 13", 0, "|PROT|A...|."},
        // After an order: nothing nulled.
        ProgramTabCase{"AfterOrderNullsNothing", "F1 C3 11 40 47 05 13", 0, "|PROT|XXXX|."},
        // No unprotected field after it: stops at 0.
        ProgramTabCase{"PastTheLastFieldStopsAtZero", "F1 C3 11 40 4B 05 13", 0, "|PROT|XXXX|."}),
    [](const testing::TestParamInfo<ProgramTabCase>& c) { return std::string(c.param.name); });

struct BadRecordCase {
  const char* name;
  const char* record;
  Verdict verdict;
  const char* row0;  // what stays written before the error
};

class BadRecord : public testing::TestWithParam<BadRecordCase> {};

TEST_P(BadRecord, StopsThereAndKeepsWhatCameBefore) {
  Terminal t = model2();
  OutboundResult r = applyOutbound(hex(GetParam().record), t);
  EXPECT_EQ(r.verdict, GetParam().verdict);
  EXPECT_FALSE(r.problem.empty());
  EXPECT_EQ(text(t, 0, 4), GetParam().row0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BadRecord,
    testing::Values(
        BadRecordCase{"SbaPastTheEnd", "F5 C3 C1 11 5E 40 C2", Verdict::BadAddress,
                      "A..."},  // 1920
        BadRecordCase{"RaPastTheEnd", "F5 C3 C1 3C 7F 7F C2", Verdict::BadAddress, "A..."},
        BadRecordCase{"TruncatedSba", "F5 C3 C1 11 40", Verdict::Truncated, "A..."},
        BadRecordCase{"TruncatedSfe", "F5 C3 C1 29 02 C0", Verdict::Truncated, "A..."},
        BadRecordCase{"TruncatedRaCharacter", "F5 C3 C1 3C 40 44", Verdict::Truncated, "A..."},
        BadRecordCase{"TruncatedGe", "F5 C3 C1 C2 08", Verdict::Truncated, "AB.."},
        BadRecordCase{"UnknownCommand", "F9 C3 C1", Verdict::BadCommand, "...."},
        BadRecordCase{"StructuredFieldTooLong", "F3 00 09 01 FF 02", Verdict::Truncated, "...."}),
    [](const testing::TestParamInfo<BadRecordCase>& c) { return std::string(c.param.name); });

TEST(Outbound, ResetMdtClearsEveryModifiedTagBeforeTheOrders) {
  Terminal t = model2();
  applyOutbound(hex("F5 C2 1D C1 C1 1D C1"), t);
  ASSERT_EQ(t.screen.cell(0).value, 0x01);
  applyOutbound(hex("F1 C1"), t);
  EXPECT_EQ(t.screen.cell(0).value, 0x00);
  EXPECT_EQ(t.screen.cell(2).value, 0x00);
}

TEST(Outbound, EraseAllUnprotectedClearsInputAndUnlocks) {
  Terminal t = model2();
  applyOutbound(hex("F5 C2 1D 60 D7 1D C1 C1 C1 1D 60"), t);
  t.aid = ds::kAidEnter;
  OutboundResult r = applyOutbound(hex("6F"), t);
  EXPECT_TRUE(r.restoreKeyboard);
  EXPECT_EQ(t.aid, ds::kAidNone);
  EXPECT_EQ(text(t, 0, 6), "|P|..|");
  EXPECT_EQ(t.screen.cell(2).value, 0x00);  // MDT off
  EXPECT_EQ(t.screen.cursor(), 3);
}

TEST(Outbound, ReadCommandsAnswerWithTheLastAid) {
  Terminal t = model2();
  applyOutbound(hex("F5 C3 1D C1 C1 00 C2"), t);  // field MDT preset, "A", null, "B"
  t.aid = ds::kAidEnter;
  OutboundResult r = applyOutbound(hex("F6"), t);
  EXPECT_EQ(test::toHex(r.reply), "7D 40 40 11 40 C1 C1 C2");
  r = applyOutbound(hex("F2"), t);
  ASSERT_EQ(r.reply.size(), 3u + 1920u + 1u);
  EXPECT_EQ(test::toHex({r.reply.begin(), r.reply.begin() + 8}), "7D 40 40 1D C1 C1 00 C2");
}

TEST(Outbound, StructuredFieldsSetReplyModeAndWriteThroughOutbound3270) {
  Terminal t = model2();
  // Set Reply Mode character (foreground), then Outbound 3270DS EW with WCC restore.
  OutboundResult r = applyOutbound(hex("F3 00 06 09 00 02 42 00 0B 40 00 F5 02 C1 28 42 F2 C2"), t);
  EXPECT_EQ(r.verdict, Verdict::Ok);
  EXPECT_TRUE(r.restoreKeyboard);
  EXPECT_EQ(t.replyMode, ReplyMode::Character);
  EXPECT_EQ(test::toHex(readModified(t, ds::kAidEnter, false)), "7D 40 40 C1 28 42 F2 C2");
  // EW with the WCC reset bit returns to field mode.
  applyOutbound(hex("F5 C3"), t);
  EXPECT_EQ(t.replyMode, ReplyMode::Field);
}

TEST(Outbound, ReadPartitionQueryIsAnsweredWithQueryReplies) {
  Terminal t = model4();
  OutboundResult r = applyOutbound(hex("F3 00 05 01 FF 02"), t);
  EXPECT_EQ(r.verdict, Verdict::Ok);
  EXPECT_TRUE(r.queryReplied);
  // The replies a host reads the size, the code page and the colours from: as s3270 sends
  // them for a model 4 on code page 037, without the file-transfer and RPQ replies.
  EXPECT_EQ(test::toHex(r.reply),
            test::toHex(hex("88"
                            "00 0D 81 80 80 81 84 85 86 87 88 95 A6"
                            "00 17 81 81 01 00 00 50 00 2B 01 00 0A 02 E5 00 02 00 6F 09 0C 0D 70"
                            "00 08 81 84 00 0D 70 00"
                            "00 1B 81 85 82 00 09 0C 00 00 00 00 07 00 10 00 02 B9 00 25"
                            "01 00 F1 03 C3 01 36"
                            "00 26 81 86 00 10 00 F4 F1 F1 F2 F2 F3 F3 F4 F4 F5 F5 F6 F6 F7 F7"
                            "F8 F8 F9 F9 FA FA FB FB FC FC FD FD FE FE FF FF"
                            "00 0F 81 87 05 00 F0 F1 F1 F2 F2 F4 F4 F8 F8"
                            "00 07 81 88 00 01 02"
                            "00 0C 81 95 00 00 40 00 40 00 01 01"
                            "00 11 81 A6 00 00 0B 01 00 00 50 00 18 00 50 00 2B")));
}

TEST(Outbound, QueryListAnswersOnlyWhatWasAskedOrNull) {
  Terminal t = model2();
  OutboundResult r = applyOutbound(hex("F3 00 07 01 FF 03 00 88"), t);
  EXPECT_EQ(test::toHex(r.reply), "88 00 07 81 88 00 01 02");
  r = applyOutbound(hex("F3 00 07 01 FF 03 00 95"), t);
  EXPECT_EQ(test::toHex(r.reply), "88 00 0C 81 95 00 00 40 00 40 00 01 01");
  r = applyOutbound(hex("F3 00 07 01 FF 03 00 A1"), t);
  EXPECT_EQ(test::toHex(r.reply), "88 00 04 81 FF");
}

// The DDM reply carries the terminal's file-transfer buffer as both limits, inbound and
// outbound.
TEST(Outbound, TheDdmReplyCarriesTheTerminalsBuffer) {
  struct Case {
    uint16_t buffer;
    const char* limits;
  };
  for (const Case& c : {Case{256, "01 00 01 00"}, Case{4096, "10 00 10 00"},
                        Case{16384, "40 00 40 00"}, Case{32767, "7F FF 7F FF"}}) {
    Terminal t = model2();
    t.dftBufferSize = c.buffer;
    EXPECT_EQ(test::toHex(applyOutbound(hex("F3 00 07 01 FF 03 00 95"), t).reply),
              std::string("88 00 0C 81 95 00 00 ") + c.limits + " 01 01")
        << c.buffer;
  }
}

// File-transfer fields are handed on whole, in order, and the write beside them still applies.
TEST(Outbound, FileTransferFieldsAreHandedOn) {
  Terminal t = model2();
  OutboundResult r =
      applyOutbound(hex("F3 00 06 40 00 F1 C2 00 05 D0 41 12 00 09 D0 46 11 01 04 00 80"), t);
  EXPECT_EQ(r.verdict, Verdict::Ok);
  EXPECT_TRUE(r.restoreKeyboard);
  ASSERT_EQ(r.fileTransferFields.size(), 2u);
  EXPECT_EQ(test::toHex(r.fileTransferFields[0]), "00 05 D0 41 12");
  EXPECT_EQ(test::toHex(r.fileTransferFields[1]), "00 09 D0 46 11 01 04 00 80");
}

TEST(Outbound, EraseResetStructuredFieldPicksTheSize) {
  Terminal t = model4();
  applyOutbound(hex("F3 00 04 03 80"), t);
  EXPECT_EQ(t.screen.rows(), 43);
  applyOutbound(hex("F3 00 04 03 00"), t);
  EXPECT_EQ(t.screen.rows(), 24);
}

}  // namespace
}  // namespace tn3270
