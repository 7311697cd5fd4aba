#include "tn3270/keyboard.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tn3270/outbound.h"

namespace tn3270 {
namespace {

using test::hex;

// A logon-like screen: protected label at 0, input field at 10 (data 11..19), protected
// field at 20, numeric input field at 30 (31..34), autoskip field at 35, input field at 80
// (81..1919, to the end of the buffer).
class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    // Erases the screen and writes the fields described above, moving between them with order 11
    // and a buffer address.
    applyOutbound(hex("F5 C3 1D 60 D3 C1 C2 C5 D3 11 40 4A 1D 40 11 40 54 1D 60"
                      "11 40 5E 1D 50 11 40 63 1D 70 11 C1 50 1D 40"),
                  t);
    // applyOutbound has no access to the Oia, so the lock is opened here by hand; the session does
    // this in real use.
    oia.lock = Lock::None;
    t.screen.setCursor(11);
  }

  // Attributes show as a bar and nulls as a dot, so a null can be told from a typed blank.
  std::string text(uint16_t from, uint16_t count) const {
    std::string s;
    for (uint16_t a = from; a < from + count; ++a) {
      const Cell& c = t.screen.cell(a);
      s += c.isAttribute ? '|' : c.value == 0 ? '.' : static_cast<char>(t.codePage->local(c.value));
    }
    return s;
  }

  // Stops at the first character that is refused and returns its status; the characters before it
  // stay on the screen.
  InputStatus type(std::string_view s) {
    for (char c : s) {
      KeyOutcome k = typeChar(t, oia, static_cast<uint8_t>(c));
      if (k.status != InputStatus::Ok) return k.status;
    }
    return InputStatus::Ok;
  }

  KeyOutcome press(Key k) { return pressKey(t, oia, k); }

  Terminal t;
  Oia oia;
};

TEST_F(KeyboardTest, TypingSetsTheMdtAndAutoskipsAtTheEndOfTheField) {
  EXPECT_EQ(type("ABCDEFGHI"), InputStatus::Ok);  // fills 11..19
  EXPECT_EQ(text(10, 10), "|ABCDEFGHI");
  EXPECT_TRUE(t.screen.fieldAt(11)->isModified());
  // Next is the protected (not autoskip) field at 20: the cursor lands on its first position.
  EXPECT_EQ(t.screen.cursor(), 21);
  // The cursor may rest in a protected field, but typing there is an operator error that locks the
  // keyboard.
  EXPECT_EQ(type("J"), InputStatus::Inhibited);
  EXPECT_EQ(oia.lock, Lock::OperatorError);
  EXPECT_EQ(oia.error, OperatorError::ProtectedPosition);
}

TEST_F(KeyboardTest, AutoskipFieldIsJumpedOver) {
  t.screen.setCursor(31);
  // Four digits fill 31..34. The attribute at 35 has both the protected and the numeric bit, which
  // makes the cursor skip to the next input field.
  EXPECT_EQ(type("1234"), InputStatus::Ok);
  EXPECT_EQ(t.screen.cursor(), 81);  // past the autoskip field at 35
}

TEST_F(KeyboardTest, NumericFieldRefusesLettersUntilReset) {
  t.screen.setCursor(31);
  EXPECT_EQ(type("1A"), InputStatus::Inhibited);
  EXPECT_EQ(oia.error, OperatorError::NumericOnly);
  EXPECT_EQ(type("2"), InputStatus::Inhibited);  // the error stands
  EXPECT_EQ(press(Key::Reset).status, InputStatus::Ok);
  EXPECT_EQ(oia.lock, Lock::None);
  EXPECT_EQ(type("2"), InputStatus::Ok);
  // The refused letter left nothing behind and did not move the cursor, so the 2 lands right after
  // the 1.
  EXPECT_EQ(text(31, 2), "12");
}

TEST_F(KeyboardTest, WithoutTheNumericLockANumericFieldTakesLetters) {
  t.numericLock = false;
  t.screen.setCursor(31);
  EXPECT_EQ(type("1A.b"), InputStatus::Ok);
  EXPECT_EQ(oia.lock, Lock::None);
  EXPECT_EQ(text(31, 4), "1A.b");
  EXPECT_EQ(t.screen.cursor(), 81);  // past the autoskip field, as with digits
}

TEST_F(KeyboardTest, InsertModeShiftsAndOverflowIsAnError) {
  type("ACD");
  t.screen.setCursor(12);
  press(Key::Insert);
  EXPECT_EQ(type("B"), InputStatus::Ok);
  EXPECT_EQ(text(11, 5), "ABCD.");
  t.screen.setCursor(11);
  // The four characters already there move right into the trailing nulls. Once no null is left, a
  // further insert has nowhere to shift and is refused.
  EXPECT_EQ(type("12345"), InputStatus::Ok);  // the field is full now: 9 characters
  EXPECT_EQ(text(11, 9), "12345ABCD");
  t.screen.setCursor(11);
  EXPECT_EQ(type("X"), InputStatus::Inhibited);
  EXPECT_EQ(oia.error, OperatorError::Overflow);
  press(Key::Reset);
  EXPECT_FALSE(oia.insertMode);  // Reset ends insert mode
}

TEST_F(KeyboardTest, TabBackTabHomeAndNewLine) {
  press(Key::Tab);
  EXPECT_EQ(t.screen.cursor(), 31);
  press(Key::Tab);
  EXPECT_EQ(t.screen.cursor(), 81);
  press(Key::Tab);
  EXPECT_EQ(t.screen.cursor(), 11);  // wraps
  // From the first position of a field BackTab goes to the field before it, wrapping at the top of
  // the screen; from further inside, as at 85 below, it stops at the field's own start.
  press(Key::BackTab);
  EXPECT_EQ(t.screen.cursor(), 81);
  t.screen.setCursor(85);
  press(Key::BackTab);
  EXPECT_EQ(t.screen.cursor(), 81);  // start of the field it is in
  press(Key::Home);
  EXPECT_EQ(t.screen.cursor(), 11);
  t.screen.setCursor(5);
  press(Key::NewLine);
  // Position 80 holds the attribute itself, so the cursor goes to the first data cell.
  EXPECT_EQ(t.screen.cursor(), 81);  // row 2 starts inside the input field at 80
}

TEST_F(KeyboardTest, EraseKeysAndDelete) {
  type("ABCDEF");
  t.screen.setCursor(13);
  press(Key::Delete);
  // Delete closes the gap from the right and puts a null at the end.
  EXPECT_EQ(text(11, 7), "ABDEF..");
  press(Key::EraseEof);
  EXPECT_EQ(text(11, 7), "AB.....");
  t.screen.setCursor(31);
  type("12");
  // Clears the input fields together with their modified flags, so a following Enter would not
  // report them, and puts the cursor into the first one.
  press(Key::EraseInput);
  EXPECT_EQ(text(11, 3), "...");
  EXPECT_EQ(text(31, 2), "..");
  EXPECT_FALSE(t.screen.fieldAt(11)->isModified());
  EXPECT_EQ(t.screen.cursor(), 11);
}

TEST_F(KeyboardTest, EraseFieldEmptiesTheFieldAndGoesToItsStart) {
  type("ABCDEF");
  t.screen.setCursor(31);
  type("12");
  t.screen.setCursor(14);
  press(Key::EraseField);
  EXPECT_EQ(text(10, 10), "|.........");
  EXPECT_EQ(t.screen.cursor(), 11);
  EXPECT_TRUE(t.screen.fieldAt(11)->isModified());  // the host learns the field is empty
  EXPECT_EQ(text(31, 2), "12");                     // other fields keep their text
  t.screen.setCursor(3);
  EXPECT_EQ(press(Key::EraseField).status, InputStatus::Inhibited);
  EXPECT_EQ(oia.error, OperatorError::ProtectedPosition);
}

TEST_F(KeyboardTest, FieldExitErasesTheRestAndMovesOn) {
  type("ABC");
  t.screen.setCursor(12);
  press(Key::FieldExit);
  // The character under the cursor is erased too; what stands before it is kept.
  EXPECT_EQ(text(11, 3), "A..");
  EXPECT_EQ(t.screen.cursor(), 31);
}

TEST_F(KeyboardTest, EditingKeysOnAProtectedPositionAreOperatorErrors) {
  t.screen.setCursor(3);
  EXPECT_EQ(press(Key::EraseEof).status, InputStatus::Inhibited);
  EXPECT_EQ(oia.error, OperatorError::ProtectedPosition);
  EXPECT_EQ(text(0, 6), "|LABEL");
}

TEST_F(KeyboardTest, EnterSendsTheModifiedFieldsAndLocks) {
  type("AB");
  KeyOutcome k = press(Key::Enter);
  EXPECT_EQ(k.status, InputStatus::Ok);
  // The cursor is at 13, sent as 40 4D. The one modified field starts at 11, sent as 40 4B.
  EXPECT_EQ(test::toHex(k.inbound), "7D 40 4D 11 40 4B C1 C2");
  EXPECT_EQ(oia.lock, Lock::TerminalWait);
  EXPECT_EQ(t.aid, ds::kAidEnter);
  // Waiting for the host gives Busy, while an operator error gives Inhibited; of the two, Reset
  // clears only the latter.
  EXPECT_EQ(type("C"), InputStatus::Busy);
  EXPECT_EQ(press(Key::PF3).status, InputStatus::Busy);
  EXPECT_EQ(press(Key::Reset).status, InputStatus::Ok);
  EXPECT_EQ(oia.lock, Lock::TerminalWait);  // Reset never lifts a host lock
  // The host's write with restore unlocks: the session does that on restoreKeyboard.
  OutboundResult r = applyOutbound(hex("F1 C2"), t);
  EXPECT_TRUE(r.restoreKeyboard);
  EXPECT_EQ(t.aid, ds::kAidNone);
}

TEST_F(KeyboardTest, ClearSendsTheAidAloneAndClearsToTheDefaultSize) {
  t.alternateRows = 43;
  // Command 7E erases to the alternate size, which gives Clear something to undo.
  applyOutbound(hex("7E C3 1D 40"), t);
  ASSERT_EQ(t.screen.rows(), 43);
  KeyOutcome k = press(Key::Clear);
  EXPECT_EQ(test::toHex(k.inbound), "6D");
  EXPECT_EQ(t.screen.rows(), 24);
  EXPECT_FALSE(t.screen.isFormatted());
}

TEST_F(KeyboardTest, AttnAndSysReqGoOutOfBandEvenWhileBusy) {
  press(Key::Enter);
  // These keys come back as a signal beside the data stream, so the wait for the host does not
  // block them. Without a connection they are refused.
  EXPECT_EQ(press(Key::Attn).signal, Signal::Attn);
  EXPECT_EQ(press(Key::SysReq).signal, Signal::SysReq);
  oia.lock = Lock::NotConnected;
  EXPECT_EQ(press(Key::Attn).status, InputStatus::NotConnected);
}

TEST_F(KeyboardTest, CursorSelectOnANonDetectableFieldIsMinusFunction) {
  EXPECT_EQ(press(Key::CursorSelect).status, InputStatus::Inhibited);
  EXPECT_EQ(oia.error, OperatorError::MinusFunction);
}

TEST_F(KeyboardTest, CursorSelectTogglesAQuestionMarkDesignator) {
  // The attribute C8 makes the field selectable, and its first character, 6F, is the designator.
  // The cursor may be elsewhere in the field. Selecting turns the question mark into 6E, a
  // greater-than sign, and marks the field as modified.
  applyOutbound(hex("F5 C3 1D C8 6F C1 1D 60"), t);  // detectable field with '?'
  t.screen.setCursor(2);
  EXPECT_EQ(press(Key::CursorSelect).status, InputStatus::Ok);
  EXPECT_EQ(t.screen.cell(1).value, 0x6E);
  EXPECT_TRUE(t.screen.fieldAt(1)->isModified());
}

TEST_F(KeyboardTest, EndGoesPastTheLastCharacter) {
  type("AB");
  t.screen.setCursor(11);
  press(Key::End);
  // Nulls after the text do not count, so the cursor stops right behind the B at 12.
  EXPECT_EQ(t.screen.cursor(), 13);
}

TEST_F(KeyboardTest, DupPutsItsCodeAndTabs) {
  press(Key::Dup);
  EXPECT_EQ(t.screen.cell(11).value, 0x1C);
  EXPECT_EQ(t.screen.cursor(), 31);
}

TEST_F(KeyboardTest, UnformattedScreenTakesTypingAnywhere) {
  applyOutbound(hex("F5 C3"), t);
  t.screen.setCursor(1919);
  // With no fields nothing is protected, and typing runs on from the last cell, 1919, to cell 0.
  EXPECT_EQ(type("AB"), InputStatus::Ok);
  EXPECT_EQ(text(1919, 1), "A");
  EXPECT_EQ(text(0, 1), "B");
}

// Editing keys on one input field holding "AB CD EF" at 11..18 (19 is null), cursor given.
struct EditCase {
  const char* name;
  uint16_t cursor;
  Key key;
  const char* field;  // positions 11..19 afterwards ('.' = null)
  uint16_t cursorAfter;
};

// KeyboardTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class EditingKeys : public KeyboardTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EditingKeys, ChangeTheFieldAsTheKeySays) {
  type("AB CD EF");
  t.screen.setCursor(GetParam().cursor);
  EXPECT_EQ(press(GetParam().key).status, InputStatus::Ok);
  EXPECT_EQ(text(11, 9), GetParam().field);
  EXPECT_EQ(t.screen.cursor(), GetParam().cursorAfter);
}

// The text puts AB at 11, CD at 14 and EF at 17. WordDelete at 14 removes CD but keeps the blanks
// on both sides. EraseEol at 15 clears up to 19 and leaves the next field alone, though the row
// goes on. Up from row 0 wraps to the last row: 11 + 1920 - 80 = 1851.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeys,
    testing::Values(
        EditCase{"WordDeleteTakesTheRestOfTheWord", 14, Key::WordDelete, "AB  EF...", 14},
        EditCase{"DestructiveBackspace", 13, Key::DestructiveBackspace, "A CD EF..", 12},
        EditCase{"BackspaceOnlyMoves", 13, Key::Backspace, "AB CD EF.", 12},
        EditCase{"EraseEolStopsAtTheFieldEnd", 15, Key::EraseEol, "AB C.....", 15},
        EditCase{"WordTabForward", 11, Key::WordTabForward, "AB CD EF.", 14},
        EditCase{"WordTabBackward", 17, Key::WordTabBackward, "AB CD EF.", 14},
        EditCase{"UpWrapsToTheLastRow", 11, Key::Up, "AB CD EF.", 1851},
        EditCase{"RightFastMovesTwo", 11, Key::RightFast, "AB CD EF.", 13},
        EditCase{"LocalKeyChangesNothing", 12, Key::Print, "AB CD EF.", 12}),
    [](const testing::TestParamInfo<EditCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace tn3270
