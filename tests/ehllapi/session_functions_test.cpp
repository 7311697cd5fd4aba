// The functions on a live session of the demo host, over the in-memory connection of the
// built-in host, over TCP, and over TCP on a session the agent shares.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/ehllapi/session_test.h"
#include "tests/support/program_run.h"

namespace ehllapi {
namespace {

using testing_support::kPasswordField;
using testing_support::kUserField;
using testing_support::Result;
using testing_support::SessionTest;
using testing_support::Transport;

// Goes through a logon with the raw calls instead of the logOn() helper: connect, wait, type,
// press Enter, wait, read the result. Each step works on the screen the step before it left.
TEST_P(SessionTest, WholeLogonByEhllapiCalls) {
  ASSERT_EQ(c.call(HLLAPI_CONNECT_PS, "A").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  std::string logon = screen();
  ASSERT_EQ(logon.size(), 1920u);
  EXPECT_NE(logon.find("TALVOR DEMONSTRATION HOST"), std::string::npos);
  Result found = c.call(HLLAPI_SEARCH_PS, "User id");
  EXPECT_EQ(found.rc, HLLAPI_RC_OK);
  // Positions count from 1 along the rows, so row 8 column 2 is 7 * 80 + 2 = 562.
  EXPECT_EQ(found.length, 562);  // row 8 column 2, after the label's attribute
  EXPECT_EQ(c.call(HLLAPI_QUERY_CURSOR_LOC, " ", 1).length, kUserField);
  // The @T in the middle is the Tab key, which takes the cursor from the user field to the
  // password field.
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "demo@TDEMO").rc, HLLAPI_RC_OK);
  // The password sits in a non-display field: shown as it is by default, hidden with NODISPLAY.
  EXPECT_EQ(screen().substr(kPasswordField - 1, 4), "DEMO");
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NODISPLAY").rc, HLLAPI_RC_OK);
  // The string index is the position minus 1, because positions start at 1. Only the copy changes
  // here: the password is still in the field and the logon below succeeds with it.
  EXPECT_EQ(screen().substr(kPasswordField - 1, 4), "    ");
  EXPECT_EQ(screen().substr(kUserField - 1, 4), "demo");
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "@E").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  Result ready = c.call(HLLAPI_SEARCH_PS, "READY");
  ASSERT_EQ(ready.rc, HLLAPI_RC_OK) << screen();
  // Row 2 column 2, which is 80 + 2.
  EXPECT_EQ(ready.length, 82);  // row 2, after the logon message
  EXPECT_NE(screen().find("DEMO005I DEMO logged on at"), std::string::npos);
}

TEST_P(SessionTest, FieldsOfTheLogonPanel) {
  connect();
  // NU asks for the next unprotected field after the given position, PU for the previous one; T
  // and a blank, or two blanks, ask for the field that holds the position. A length of -1 makes
  // the helper send the length of the data.
  Result r = c.call(HLLAPI_FIND_FIELD_POS, "NU", -1, 1);
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(r.length, kUserField);
  EXPECT_EQ(c.call(HLLAPI_FIND_FIELD_LEN, "NU", -1, 1).length, 8);
  EXPECT_EQ(c.call(HLLAPI_FIND_FIELD_POS, "NU", -1, kUserField).length, kPasswordField);
  EXPECT_EQ(c.call(HLLAPI_FIND_FIELD_POS, "PU", -1, kPasswordField).length, kUserField);
  EXPECT_EQ(c.call(HLLAPI_FIND_FIELD_POS, "T ", -1, kUserField + 3).length, kUserField);
  EXPECT_EQ(c.call(HLLAPI_FIND_FIELD_POS, "  ", -1, kUserField + 3).length, kUserField);
  EXPECT_EQ(c.call(HLLAPI_FIND_FIELD_POS, "XX", -1, kUserField).rc, HLLAPI_RC_BAD_PARAMETER);
  // Field attributes: protected label, intensified input, non-display password.
  Result attr = c.call(HLLAPI_QUERY_FIELD_ATTR, " ", 1, 1);
  EXPECT_EQ(attr.rc, HLLAPI_RC_OK);
  // 0xE0 is the two top bits that an attribute byte has set, plus the protected bit 0x20.
  EXPECT_EQ(attr.length & 0xE0, 0xE0);
  // 0xC0 plus 0x08 for intensified; the password field below has 0x0C for non-display, giving
  // 0xCC.
  EXPECT_EQ(c.call(HLLAPI_QUERY_FIELD_ATTR, " ", 1, kUserField).length, 0xC8);
  EXPECT_EQ(c.call(HLLAPI_QUERY_FIELD_ATTR, " ", 1, kPasswordField).length, 0xCC);

  EXPECT_EQ(c.call(HLLAPI_COPY_STR_TO_FIELD, "DEMO", -1, kUserField + 2).rc,
            HLLAPI_RC_OK);  // copying starts at the field's start
  // The copy sets the modified bit 0x01, so 0xC8 becomes 0xC9. Without that bit Enter would not
  // send the field to the host.
  EXPECT_EQ(c.call(HLLAPI_QUERY_FIELD_ATTR, " ", 1, kUserField).length, 0xC9);  // now modified
  r = c.call(HLLAPI_COPY_FIELD_TO_STR, "", 8, kUserField);
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(r.length, 8);
  EXPECT_EQ(c.text(0, 8), "DEMO    ");
  // A buffer of 3 is shorter than the field of 8, so the call fills it and reports the truncation.
  r = c.call(HLLAPI_COPY_FIELD_TO_STR, "", 3, kUserField);
  EXPECT_EQ(r.rc, HLLAPI_RC_TRUNCATED);
  EXPECT_EQ(r.length, 3);
  // The null in the fourth byte shows that no fourth character was stored.
  EXPECT_EQ(c.text(0, 4), std::string("DEM\0", 4));
  r = c.call(HLLAPI_COPY_FIELD_TO_STR, "", 20, kUserField);
  EXPECT_EQ(r.rc, HLLAPI_RC_TRUNCATED);  // the buffer is larger than the field
  EXPECT_EQ(r.length, 8);
  // The position only selects the field: the search starts at the field's beginning, so a start
  // five positions in still finds the text at the second character.
  Result search = c.call(HLLAPI_SEARCH_FIELD, "EMO", -1, kUserField + 5);
  EXPECT_EQ(search.rc, HLLAPI_RC_OK);
  EXPECT_EQ(search.length, kUserField + 1);
  // The password field is still empty at this point, so the text in the user field must not count
  // as a match.
  search = c.call(HLLAPI_SEARCH_FIELD, "EMO", -1, kPasswordField);
  EXPECT_EQ(search.rc, HLLAPI_RC_NOT_FOUND);
  EXPECT_EQ(search.length, 0);
  EXPECT_EQ(c.call(HLLAPI_COPY_PS_TO_STR, "", 8, kUserField).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(0, 8), "DEMO    ");

  // Twelve characters do not fit in a field of 8.
  EXPECT_EQ(c.call(HLLAPI_COPY_STR_TO_FIELD, "TOOLONGFORIT", -1, kPasswordField).rc,
            HLLAPI_RC_TRUNCATED);
  // The trailing blanks matter: they overwrite what the truncated copy left behind, which would
  // otherwise be part of the password.
  EXPECT_EQ(c.call(HLLAPI_COPY_STR_TO_FIELD, "DEMO    ", -1, kPasswordField).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_COPY_STR_TO_FIELD, "X", -1, 1).rc,
            HLLAPI_RC_INHIBITED);  // protected field
  EXPECT_EQ(c.call(HLLAPI_COPY_STR_TO_PS, "X", -1, 1).rc,
            HLLAPI_RC_INHIBITED);  // protected position
  EXPECT_EQ(c.call(HLLAPI_COPY_STR_TO_PS, "X", -1, kUserField - 1).rc,
            HLLAPI_RC_INHIBITED);  // the attribute position itself
  // The fields filled by copies log on like typed ones.
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "@E").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "READY").rc, HLLAPI_RC_OK) << screen();
}

// AUTORESET ends insert mode before the keys, as it ends an operator error: a SENDKEY's text
// overwrites unless its own keys turn insert mode on; with NORESET insert mode stands.
TEST_P(SessionTest, AutoResetEndsInsertModeBeforeTheKeys) {
  connect();
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "abcd@L@L@L@L@I").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "zz").rc, HLLAPI_RC_OK);
  EXPECT_EQ(screen().substr(kUserField - 1, 5), "zzcd ");
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "@I12").rc, HLLAPI_RC_OK);
  EXPECT_EQ(screen().substr(kUserField - 1, 7), "zz12cd ");
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NORESET").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "3").rc, HLLAPI_RC_OK);
  EXPECT_EQ(screen().substr(kUserField - 1, 7), "zz123cd");
}

// Uses the nearest values outside a 1920-position screen, 0 and 1921. NU is a valid code for the
// functions that find fields, so the position is what they have to refuse.
TEST_P(SessionTest, InvalidPositionsAnswerSeven) {
  connect();
  for (std::uint16_t position : {std::uint16_t(0), std::uint16_t(1921)}) {
    for (int fn : {8, 14, 15, 30, 31, 32, 33, 34, 40}) {
      EXPECT_EQ(c.call(std::uint16_t(fn), "NU", -1, position).rc, HLLAPI_RC_BAD_POSITION)
          << fn << " at " << position;
    }
  }
  // SEARCH_PS looks at its position only under SRCHFROM, which is why it is tested apart from the
  // loop.
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "SRCHFROM").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "DEMO", -1, 1921).rc, HLLAPI_RC_BAD_POSITION);
}

TEST_P(SessionTest, CursorAndPositionConversion) {
  connect();
  EXPECT_EQ(c.call(HLLAPI_SET_CURSOR, "", 0, 100).rc, HLLAPI_RC_OK);
  Result r = c.call(HLLAPI_QUERY_CURSOR_LOC, " ", 1);
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(r.length, 100);
  EXPECT_EQ(c.call(HLLAPI_SET_CURSOR, "", 0, 1920).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_QUERY_CURSOR_LOC, " ", 1).length, 1920);
  // The results come back in the two words: the length holds the row and the return code holds the
  // column, so rc is not a status here. Position 1920 is row 24 column 80.
  r = c.call(HLLAPI_CONVERT_POS_ROW_COL, "AP", 0, 1920);
  EXPECT_EQ(r.rc, 80);
  EXPECT_EQ(r.length, 24);
  // The other direction takes the row in the length and the column in the position, and answers
  // (12 - 1) * 80 + 40 = 920 in the return code.
  r = c.call(HLLAPI_CONVERT_POS_ROW_COL, " R", 12, 40);  // the connected session
  EXPECT_EQ(r.rc, 920);
  EXPECT_EQ(c.call(HLLAPI_QUERY_CURSOR_LOC, " ", 1).length,
            1920);  // conversion does not move the cursor
}

// Makes an operator error on purpose and follows it through the other calls, first with NORESET
// and then with AUTORESET.
TEST_P(SessionTest, OperatorErrorLocksUntilReset) {
  connect();
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NORESET").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_SET_CURSOR, "", 0, 1).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "x").rc, HLLAPI_RC_INHIBITED);  // typed onto a protected field
  Result oia = c.call(HLLAPI_COPY_OIA, "", 103);
  // The return code reports the inhibited keyboard, yet the call still delivers the full image,
  // which the next checks read.
  EXPECT_EQ(oia.rc, HLLAPI_RC_INHIBITED);
  EXPECT_EQ(oia.length, 103);
  EXPECT_EQ(std::uint8_t(c.area[0]), 1);
  EXPECT_EQ(std::uint8_t(c.area[90]) & 0x08, 0x08);  // wrong place
  EXPECT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_INHIBITED);
  EXPECT_EQ(c.call(HLLAPI_COPY_PS, " ").rc, HLLAPI_RC_INHIBITED);
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "@0").rc, HLLAPI_RC_INHIBITED);  // NORESET: the error stands
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "AUTORESET").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "@0").rc, HLLAPI_RC_OK);  // AUTORESET clears it first
  oia = c.call(HLLAPI_COPY_OIA, "", 103);
  EXPECT_EQ(oia.rc, HLLAPI_RC_OK);
  EXPECT_EQ(std::uint8_t(c.area[90]), 0);
  EXPECT_EQ(std::uint8_t(c.area[81]) & 0x10, 0x10);  // the LU-LU session owns the screen
  // One byte short of the 103-byte image is refused as a parameter, not answered with a truncated
  // copy.
  EXPECT_EQ(c.call(HLLAPI_COPY_OIA, "", 102).rc, HLLAPI_RC_BAD_PARAMETER);
}

// The string holds good keys before the bad @K. If keys were typed while the string was being
// read, TIME would already be on the command line when the error was found.
TEST_P(SessionTest, SendKeyChecksTheWholeStringFirst) {
  logOn();
  std::uint16_t commandLine = c.call(HLLAPI_FIND_FIELD_POS, "NU", -1, 1).length;
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "TIME@K@E").rc, HLLAPI_RC_INHIBITED);
  // Truncated because the buffer of 4 is shorter than the command line; the text is what counts
  // here.
  EXPECT_EQ(c.call(HLLAPI_COPY_FIELD_TO_STR, "", 4, commandLine).rc, HLLAPI_RC_TRUNCATED);
  EXPECT_EQ(c.text(0, 4), "    ");  // nothing was typed
  // An empty string and one of 256 characters are both refused.
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "", 0).rc, HLLAPI_RC_BAD_PARAMETER);
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, std::string(256, 'x')).rc, HLLAPI_RC_BAD_PARAMETER);
  // The length word and the data area stay as they were.
  Result r = c.call(HLLAPI_SENDKEY, "ECHO hi");
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(r.length, 7);
  EXPECT_EQ(c.text(0, 8), std::string("ECHO hi\0", 8));
}

// One call carries two commands. The first @E locks the keyboard, so the rest of the string has to
// wait for the host's reply or the second command would be lost.
TEST_P(SessionTest, KeysAfterAnAidKeyWaitForTheHost) {
  logOn();
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "ECHO one@EECHO two@E").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  std::string text = screen();
  std::size_t one = text.find("ECHO one");
  std::size_t two = text.find("ECHO two");
  ASSERT_NE(one, std::string::npos) << text;
  ASSERT_NE(two, std::string::npos) << text;
  // Both commands must be on the screen, and in the order they were sent.
  EXPECT_LT(one, two);
}

TEST_P(SessionTest, SearchOptions) {
  logOn();
  command("ECHO READY");
  // READY at row 2, the echoed command's text at row 3 and the READY after it at row 5.
  Result first = c.call(HLLAPI_SEARCH_PS, "READY");
  Result last;
  // Backwards over the whole screen gives the last match instead of the first.
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "SRCHBKWD").rc, HLLAPI_RC_OK);
  last = c.call(HLLAPI_SEARCH_PS, "READY");
  ASSERT_EQ(first.rc, HLLAPI_RC_OK);
  ASSERT_EQ(last.rc, HLLAPI_RC_OK);
  EXPECT_LT(first.length, last.length);
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "SRCHFROM,SRCHFRWD").rc, HLLAPI_RC_OK);
  // Starting one position after the first match leaves that match out, so a later one must be
  // found.
  Result after = c.call(HLLAPI_SEARCH_PS, "READY", -1, std::uint16_t(first.length + 1));
  EXPECT_EQ(after.rc, HLLAPI_RC_OK);
  EXPECT_GT(after.length, first.length);
  // Past the start of the last match there is nothing left, and the search must not wrap round to
  // the top.
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "READY", -1, std::uint16_t(last.length + 1)).rc,
            HLLAPI_RC_NOT_FOUND);
  // Options add up over calls: SRCHFROM from the earlier call still holds, and only the direction
  // changes.
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "SRCHBKWD").rc, HLLAPI_RC_OK);
  // The start position itself counts, so a match that begins exactly there is found; one position
  // less and there is none.
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "READY", -1, std::uint16_t(first.length)).length,
            first.length);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "READY", -1, std::uint16_t(first.length - 1)).rc,
            HLLAPI_RC_NOT_FOUND);
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "SRCHALL,SRCHFRWD,STREOT,EOT=;").rc, HLLAPI_RC_OK);
  // Under STREOT the text ends at the EOT character and the length word is not used, so a length
  // of 0 works and "junk" is not part of the search.
  Result terminated = c.call(HLLAPI_SEARCH_PS, "READY;junk", 0);
  EXPECT_EQ(terminated.rc, HLLAPI_RC_OK);
  EXPECT_EQ(terminated.length, first.length);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "ready;", 0).rc, HLLAPI_RC_NOT_FOUND);  // exact case
  // Here the length, 13, limits how far the EOT character is looked for.
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "no terminator", 13).rc,
            HLLAPI_RC_BAD_PARAMETER);  // no EOT anywhere in the buffer
}

TEST_P(SessionTest, EscapeCharacterOption) {
  logOn();
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "ESC=#").rc, HLLAPI_RC_OK);
  // With # as the escape character, @ is plain text, ## types one # and #E is Enter, so the host
  // receives "ECHO a@b#c".
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "ECHO a@b##c#E").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  // An unknown key is refused under the new escape character as well.
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "#K").rc, HLLAPI_RC_INHIBITED);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "ECHO a@b#c").rc, HLLAPI_RC_OK) << screen();
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "ECHO a@b").rc, HLLAPI_RC_OK) << screen();
}

TEST_P(SessionTest, CopyOptions) {
  logOn();
  std::string plain = screen();
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "ATTRB").rc, HLLAPI_RC_OK);
  std::string raw = screen();
  ASSERT_EQ(raw.size(), 1920u);
  // Under ATTRB the attribute position holds the attribute byte itself, with its two top bits set;
  // the plain copy shows a blank there.
  EXPECT_GE(std::uint8_t(raw[0]), 0xC0);  // the first message line's attribute
  EXPECT_EQ(plain[0], ' ');
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NOATTRB,NOBLANK").rc, HLLAPI_RC_OK);
  Result r = c.call(HLLAPI_COPY_PS, " ");
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  std::uint16_t commandLine = c.call(HLLAPI_FIND_FIELD_POS, "NU", -1, 1).length;
  EXPECT_EQ(c.call(HLLAPI_COPY_PS_TO_STR, "", 4, commandLine).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(0, 4), std::string(4, '\0'));  // the empty command line is nulls
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "BLANK,EAB").rc, HLLAPI_RC_OK);
  // EAB makes each position two bytes, so a length of 20 covers ten positions. Position 2 is the
  // first one after the line's attribute.
  r = c.call(HLLAPI_COPY_PS_TO_STR, "", 20, 2);  // "DEMO005I D" with their attribute bytes
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(0, 1), "D");
  EXPECT_EQ(c.text(2, 1), "E");
  std::uint8_t eab = std::uint8_t(c.area[1]);
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "XLATE").rc, HLLAPI_RC_OK);
  // Two bytes are one position, the same D whose attribute byte was saved above, so the two forms
  // can be compared.
  c.call(HLLAPI_COPY_PS_TO_STR, "", 2, 2);
  EXPECT_NE(std::uint8_t(c.area[1]), eab);  // the PC colour form differs from the 3270 one
  r = c.call(HLLAPI_COPY_PS, " ");
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.area[0], ' ');  // character, attribute byte, character ...
  EXPECT_EQ(c.area[2], 'D');
  // 1920 positions of two bytes fill indexes 0 to 3839; the last one is an attribute byte and the
  // byte after it must be untouched.
  EXPECT_NE(c.area[3839], '\0');
  EXPECT_EQ(c.area[3840], '\0');
}

TEST_P(SessionTest, CopyPsNeverWritesPastTheCapacity) {
  connect();
  c.capacity = 100;
  c.area[100] = '#';
  std::memset(c.area, 0, sizeof c.area);
  std::uint16_t fn = 5, len = 1, pos = 0;
  // The guard byte has to be set after the memset, which clears the whole area.
  c.area[100] = '#';
  // Calls the entry point directly, with a length word far below the screen size: COPY_PS must be
  // held back by the capacity alone. The return code comes back in the position word.
  hllapiBounded(&fn, c.area, 100, &len, &pos);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(c.area[100], '#');
  // The area holds the beginning of the screen as far as it fits; index 0 is the blank of the
  // first attribute.
  EXPECT_EQ(std::string(c.area + 1, 10), "TALVOR DEM");
  fn = 13;
  len = 103;
  // The OIA image needs 103 bytes and the capacity is 100, so the call is refused with 2 and not
  // cut short.
  hllapiBounded(&fn, c.area, 100, &len, &pos);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(c.area[100], '#');
}

TEST_P(SessionTest, HostNotificationAndInterruptiblePause) {
  logOn();
  ASSERT_EQ(c.call(HLLAPI_START_HOST_NOTIFY, "AB").rc, HLLAPI_RC_OK);
  // Nothing has changed since the start of the notification, so there is no update to report.
  EXPECT_EQ(c.call(HLLAPI_QUERY_HOST_UPDATE, "A").rc, HLLAPI_RC_OK);
  command("TIME");
  Result update = c.call(HLLAPI_QUERY_HOST_UPDATE, "A");
  // 22 reports a changed screen and 23 a changed screen and OIA; the test accepts either.
  EXPECT_TRUE(update.rc == 22 || update.rc == 23) << update.rc;
  EXPECT_EQ(c.call(HLLAPI_QUERY_HOST_UPDATE, "A").rc, HLLAPI_RC_OK);  // collected
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "IPAUSE").rc, HLLAPI_RC_OK);
  command("TIME");
  // 240 half-seconds are two minutes, so a pause that missed the update would show as a very slow
  // test as well as a wrong return code.
  EXPECT_EQ(c.call(HLLAPI_PAUSE, "", 240).rc,
            HLLAPI_RC_HOST_UPDATE);  // the update not yet collected ends it at once
  EXPECT_EQ(c.call(HLLAPI_PAUSE, "", 240).rc,
            HLLAPI_RC_HOST_UPDATE);  // until QUERY_HOST_UPDATE collects it
  // Collecting the update here is what lets the next pause run its full time.
  EXPECT_NE(c.call(HLLAPI_QUERY_HOST_UPDATE, "A").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_PAUSE, "", 1).rc, HLLAPI_RC_OK);  // nothing new: the half second passes
  ASSERT_EQ(c.call(HLLAPI_STOP_HOST_NOTIFY, "A").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_QUERY_HOST_UPDATE, "A").rc, HLLAPI_RC_NO_PRIOR_START);
}

TEST_P(SessionTest, QueriesOfALiveSession) {
  connect();
  Result r = c.call(HLLAPI_QUERY_SESSIONS, std::string(240, ' '), 240);
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  // The length word returns the number of sessions.
  EXPECT_EQ(r.length, 1);
  // Twelve bytes describe a session: the short name A, the long name padded to 8, the letter H,
  // and the screen size with its low byte first, 0x0780 = 1920.
  EXPECT_EQ(c.text(0, 12), std::string("ADEMO    H\x80\x07", 12));
  r = c.call(HLLAPI_QUERY_SESSION_STATUS, " ", 18);
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  // Rows and columns are two-byte numbers, low byte first: 0x0018 = 24 and 0x0050 = 80. The count
  // of 15 takes in the literal's own closing null as the high byte of the columns.
  EXPECT_EQ(c.text(0, 15), std::string("ADEMO    D\x80\x18\x00\x50", 15));
}

// Every read after SENDKEY @E and WAIT sees the screen the key brought: the field reads, the
// searches, the copies, the OIA and the session's status, each a copy of its own.
TEST_P(SessionTest, EveryReadSeesTheScreenAKeyBrought) {
  connect();
  EXPECT_EQ(c.call(HLLAPI_SEARCH_FIELD, "READY", -1, 82).rc, HLLAPI_RC_NOT_FOUND);
  EXPECT_EQ(c.call(HLLAPI_QUERY_FIELD_ATTR, " ", 1, kUserField).length, 0xC8);
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "DEMO@TDEMO@E").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_FIELD, "READY", -1, 82).rc, HLLAPI_RC_OK);
  EXPECT_NE(c.call(HLLAPI_QUERY_FIELD_ATTR, " ", 1, kUserField).length, 0xC8);
  const Result field = c.call(HLLAPI_COPY_FIELD_TO_STR, std::string(80, ' '), 80, 82);
  EXPECT_TRUE(field.rc == HLLAPI_RC_OK || field.rc == HLLAPI_RC_TRUNCATED) << field.rc;
  EXPECT_NE(std::string(c.area, 80).find("READY"), std::string::npos) << std::string(c.area, 80);
  ASSERT_EQ(c.call(HLLAPI_COPY_PS_TO_STR, std::string(5, ' '), 5, 82).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(0, 5), "READY");
  EXPECT_EQ(c.call(HLLAPI_COPY_OIA, std::string(103, ' '), 103).rc, HLLAPI_RC_OK)
      << "the keyboard is free again";
  Result status = c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(27, ' '), 27);
  EXPECT_EQ(status.rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(26, 1), "N") << "a session in plain text";
}

// While and after the host ends the session, the reads of its state alone answer as those of
// the screen do: not connected, and a status without an LU or a security mark.
TEST_P(SessionTest, StatusReadsOfASessionTheHostEnded) {
  connect();
  ASSERT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(27, ' '), 27).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(26, 1), "N");
  testing::internal::CaptureStderr();
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "@3").rc, HLLAPI_RC_OK);  // PF3 on the logon panel ends it
  // No wait: the reads race the host's close, and each answers one state or the other.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (Result r = c.call(HLLAPI_COPY_OIA, std::string(103, ' '), 103);
       r.rc != HLLAPI_RC_NOT_CONNECTED; r = c.call(HLLAPI_COPY_OIA, std::string(103, ' '), 103)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the session never ended";
    ASSERT_TRUE(r.rc == HLLAPI_RC_OK || r.rc == HLLAPI_RC_BUSY) << r.rc;
    Result status = c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(27, ' '), 27);
    ASSERT_EQ(status.rc, HLLAPI_RC_OK);
    ASSERT_TRUE(c.text(26, 1) == "N" || c.text(26, 1) == " ") << c.text(26, 1);
  }
  EXPECT_EQ(c.call(HLLAPI_QUERY_CURSOR_LOC, " ").rc, HLLAPI_RC_NOT_CONNECTED);
  Result status = c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(27, ' '), 27);
  EXPECT_EQ(status.rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(18, 9), std::string(9, ' ')) << "no LU, no security mark";
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("HLLAPERR: session A: the host connection ended"), std::string::npos)
      << errors;
}

// DISCONNECT_PS ends the program's hold on the presentation space, not the host session behind it,
// so a new connect finds the logged-on screen.
TEST_P(SessionTest, DisconnectKeepsTheHostConnection) {
  logOn();
  ASSERT_EQ(c.call(HLLAPI_DISCONNECT_PS, " ").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_COPY_PS, " ").rc, HLLAPI_RC_NOT_CONNECTED);
  EXPECT_EQ(c.call(HLLAPI_DISCONNECT_PS, " ").rc, HLLAPI_RC_NOT_CONNECTED);
  connect();
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "READY").rc, HLLAPI_RC_OK)
      << "a second connect finds the same host screen";
}

TEST_P(SessionTest, AHostThatEndsTheSessionDuringAWaitGivesAReturnCode) {
  connect();
  // Capturing starts before the key is sent, because the message about the ended connection may be
  // written at any point after it.
  testing::internal::CaptureStderr();
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "@3").rc,
            HLLAPI_RC_OK);  // PF3 on the logon panel ends the session
  // The key was accepted, so it is the wait that has to report the lost connection instead of
  // hanging.
  EXPECT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_NOT_CONNECTED);
  EXPECT_EQ(c.call(HLLAPI_COPY_PS, " ").rc, HLLAPI_RC_NOT_CONNECTED);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("HLLAPERR: session A: the host connection ended"), std::string::npos)
      << errors;
  // CONNECT_PS opens a new connection.
  connect();
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "TALVOR DEMONSTRATION HOST").rc, HLLAPI_RC_OK);
}

// The interpreter reports every change of the length word and of the data area, so the
// functions that return nothing there must leave both as the caller set them.
TEST_P(SessionTest, FunctionsThatReturnNothingLeaveLengthAndDataAlone) {
  logOn();
  struct Step {
    std::uint16_t fn;
    std::string data;
    std::uint16_t position;
    std::uint16_t rc;
  };
  const std::uint16_t line = c.call(HLLAPI_FIND_FIELD_POS, "NU", -1, 1).length;
  const Step steps[] = {
      {1, "A", 0, 0},
      {4, " ", 0, 0},
      {3, "ECHO@B", 0, 0},
      {9, "STRLEN,SRCHALL,NWAIT", 0, 0},  // NWAIT: a shared GET_KEY would wait for a key
      {11, " ", 0, 0},
      {12, " ", 0, 0},
      {15, "ab", line, 0},
      {33, "cd", line, 0},
      {40, " ", line, 0},
      {18, " ", 0, 0},
      {23, "AB", 0, 0},
      {24, "A", 0, 0},
      {25, "A", 0, 0},
      {41, "A", 0, 0},
      {42, "A", 0, 0},
      {43, "A", 0, 0},
      {50, "AD" + std::string(30, ' '), 0, 0},  // the length: a 32-byte key queue
      {51, "A", 0, 25},
      {52, "AA", 0, 0},
      {53, "A", 0, 0},
      {101, "A", 0, 0},
      {105, std::string("A\x02", 2), 0, 0},
      {106, std::string("A\x01Name", 6), 0, 0},
      {102, "A", 0, 0},
      {2, " ", 0, 0},
  };
  for (const Step& step : steps) {
    Result r = c.call(step.fn, step.data, -1, step.position);
    EXPECT_EQ(r.rc, step.rc) << step.fn;
    EXPECT_EQ(r.length, step.data.size()) << step.fn;
    std::string expected = step.data + std::string(64, '\0');
    EXPECT_EQ(c.text(0, expected.size()), expected) << step.fn;
  }
}

// Whatever the length word says, no function writes past the capacity it was given.
TEST_P(SessionTest, NoFunctionWritesPastTheCapacity) {
  logOn();
  ASSERT_EQ(c.call(HLLAPI_CONNECT_PM_SRVCS, "A").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_START_HOST_NOTIFY, "AB").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_START_KEY_INTERCEPT, "AL", 32).rc, HLLAPI_RC_OK);
  constexpr std::size_t kCapacity = 8;
  // PAUSE (18) would wait its length in half-seconds, RESET_SYSTEM (21) end the session:
  // both come last.
  const std::uint16_t functions[] = {1,  2,   3,   4,   5,   6,   7,   8,  9,  10, 11, 12,
                                     13, 14,  15,  17,  20,  22,  23,  24, 25, 30, 31, 32,
                                     33, 34,  40,  41,  42,  43,  50,  51, 52, 53, 90, 91,
                                     99, 101, 103, 104, 105, 106, 102, 18, 21};
  for (std::uint16_t fn : functions) {
    for (std::uint16_t length : {std::uint16_t(0), std::uint16_t(8), std::uint16_t(4000)}) {
      if (fn == 18 && length != 0) continue;
      std::memset(c.area, 0, sizeof c.area);
      std::memcpy(c.area,
                  "A\x02"
                  "BCDEF",
                  7);
      std::memset(c.area + kCapacity, '#', 64);
      std::uint16_t f = fn, len = length, pos = 1;
      testing::internal::CaptureStderr();
      hllapiBounded(&f, c.area, kCapacity, &len, &pos);
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(std::string(c.area + kCapacity, 64), std::string(64, '#'))
          << "function " << fn << " length " << length;
      if (fn == 2) c.call(HLLAPI_CONNECT_PS, "A");  // connected again for the rest
    }
  }
}

// With PUTEAB each character is followed by an attribute byte, so the length of 8 stands for four
// characters. The literals are split because the E after \x20 would be read as a hexadecimal
// digit.
TEST_P(SessionTest, CopiesToThePsWithAttributeBytes) {
  connect();
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "PUTEAB").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_COPY_STR_TO_FIELD,
                   "D\x20"
                   "E\x20"
                   "M\x20"
                   "O\x20",
                   8, kUserField)
                .rc,
            0);
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NOPUTEAB,EAB").rc,
            HLLAPI_RC_OK);  // EAB alone takes pairs too
  ASSERT_EQ(c.call(HLLAPI_COPY_STR_TO_PS,
                   "D\x20"
                   "E\x20"
                   "M\x20"
                   "O\x20",
                   8, kPasswordField)
                .rc,
            0);
  // screen() is to return one byte per position again; with pairs the indexes below would point at
  // the wrong places.
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NOEAB").rc, HLLAPI_RC_OK);
  EXPECT_EQ(screen().substr(kUserField - 1, 8), "DEMO    ");
  EXPECT_EQ(screen().substr(kPasswordField - 1, 8), "DEMO    ");
}

INSTANTIATE_TEST_SUITE_P(Hosts, SessionTest,
                         testing::Values(Transport::InMemory, Transport::Tcp, Transport::Shared),
                         testing_support::transportName);

}  // namespace
}  // namespace ehllapi

namespace ehllapi {
namespace {

using testing_support::SessionFixture;

// A host that takes two seconds before each reply, so that the calls right after an AID key
// meet a keyboard still locked for the host.
class SlowHostTest : public SessionFixture {
 protected:
  void SetUp() override {
    demohost::HostConfig slow;
    // Long enough for the calls after an AID key to finish before the reply arrives; a test that
    // makes many more of them may need a longer delay.
    slow.delayMs = 2000;
    useHost(Transport::Tcp, "", slow);
  }
};

TEST_F(SlowHostTest, BusyWhileTheHostHasTheKeyboard) {
  logOn();
  // SENDKEY returns without waiting for the reply, so the checks that follow run while the
  // keyboard is locked.
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "TIME@E").rc, HLLAPI_RC_OK);
  Result oia = c.call(HLLAPI_COPY_OIA, "", 103);
  EXPECT_EQ(oia.rc, HLLAPI_RC_BUSY);
  EXPECT_EQ(std::uint8_t(c.area[89]) & 0x40, 0x40);  // X-clock
  EXPECT_EQ(c.call(HLLAPI_COPY_PS, " ").rc, HLLAPI_RC_BUSY);
  EXPECT_EQ(c.call(HLLAPI_SET_CURSOR, "", 0, 1).rc, HLLAPI_RC_BUSY);
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NORESET").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "x").rc, HLLAPI_RC_BUSY);
  // With NWAIT the wait only reports the present state, so it is still busy.
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NWAIT").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_BUSY);
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "LWAIT").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);  // until the host gives the keyboard back
  oia = c.call(HLLAPI_COPY_OIA, "", 103);
  EXPECT_EQ(oia.rc, HLLAPI_RC_OK);
  // The whole byte is compared, so no other inhibit bit may remain either.
  EXPECT_EQ(std::uint8_t(c.area[89]), 0);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "DEMO010I TIME-").rc, HLLAPI_RC_OK);
}

// Clear empties the screen at once; until the host writes again it has no fields.
TEST_F(SlowHostTest, AnUnformattedScreenHasNoFields) {
  connect();
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "@C").rc, HLLAPI_RC_OK);
  // Position 100 is valid, so the answer is that no field was found, not that the position is bad.
  Result r = c.call(HLLAPI_QUERY_FIELD_ATTR, " ", 1, 100);
  EXPECT_EQ(r.rc, HLLAPI_RC_NOT_FOUND);
  EXPECT_EQ(r.length, 0);
  EXPECT_EQ(c.call(HLLAPI_FIND_FIELD_POS, "NU", -1, 100).rc, HLLAPI_RC_NOT_FOUND);
  EXPECT_EQ(c.call(HLLAPI_FIND_FIELD_LEN, "T ", -1, 100).rc, HLLAPI_RC_NOT_FOUND);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_FIELD, "DEMO", -1, 100).rc, HLLAPI_RC_NOT_FOUND);
  EXPECT_EQ(c.call(HLLAPI_COPY_FIELD_TO_STR, "", 10, 100).rc, HLLAPI_RC_NOT_FOUND);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "DEMONSTRATION").rc, HLLAPI_RC_NOT_FOUND);
  // Busy does not mean empty-handed: the screen is still copied, and it is all blanks.
  EXPECT_EQ(c.call(HLLAPI_COPY_PS, " ").rc, HLLAPI_RC_BUSY);
  EXPECT_EQ(c.text(0, 1920), std::string(1920, ' '));
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "DEMONSTRATION").rc,
            HLLAPI_RC_OK);  // the host has written the panel again
}

TEST_F(SlowHostTest, RetrySendsKeysOnceTheHostGivesTheKeyboardBack) {
  logOn();
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "RETRY").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "TIME@E").rc, HLLAPI_RC_OK);
  // The Enter just sent has locked the keyboard for about two seconds. RETRY makes this call hold
  // its keys until the lock ends, so the second command is not lost.
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "ECHO again@E").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "ECHO again").rc, HLLAPI_RC_OK) << screen();
}

TEST_F(SessionFixture, ConfiguredSizeAgainstCurrentSize) {
  useHost(Transport::Tcp, "model=3279-4-E");
  // Asked before any connect, so the size can come only from the configuration.
  EXPECT_EQ(c.call(HLLAPI_QUERY_SESSIONS, std::string(12, ' '), 12).rc, HLLAPI_RC_OK);
  // Low byte first, 0x0D70 = 3440 = 43 * 80.
  EXPECT_EQ(c.text(10, 2), std::string("\x70\x0D", 2)) << "not open: the model's 43x80";
  connect();
  ASSERT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, " ", 18).rc, HLLAPI_RC_OK);
  // Reads only the low bytes of the rows and columns, which is enough for sizes below 256.
  unsigned rows = std::uint8_t(c.area[11]), columns = std::uint8_t(c.area[13]);
  ASSERT_EQ(c.call(HLLAPI_QUERY_SESSIONS, std::string(12, ' '), 12).rc, HLLAPI_RC_OK);
  unsigned current = std::uint8_t(c.area[10]) | std::uint8_t(c.area[11]) << 8;
  // Once open, the session reports the size in use, whichever one that is, and both queries must
  // agree on it.
  EXPECT_EQ(current, rows * columns);
  // CFGSIZE brings back the configured size although the session is open.
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "CFGSIZE").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_QUERY_SESSIONS, std::string(12, ' '), 12).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(10, 2), std::string("\x70\x0D", 2));
}

// The same screen through COPY_PS and through s3270's Ascii() on a second session of the
// same host.
TEST_F(SessionFixture, CopyPsMatchesS3270ByteForByte) {
  // s3270 is a separate process, so the host must be reachable over TCP.
  useHost(Transport::Tcp);
  logOn();
  command("LISTCAT");
  std::string copy = screen();
  ASSERT_EQ(copy.size(), 1920u);
  // Repeats the same logon and command. The waits for an input field keep the script from typing
  // while the keyboard is locked, and Quit ends the program.
  std::string script = scratchFile(
      "s3270.script",
      "Wait(30,InputField)\nString(\"DEMO\")\nTab()\nString(\"DEMO\")\nEnter()\n"
      "Wait(30,InputField)\nString(\"LISTCAT\")\nEnter()\nWait(30,InputField)\nAscii()\n"
      "Quit()\n");
  e2e::RunOptions options;
  options.program = S3270_PROGRAM;
  options.args = {"-model", "3279-2", tcpHost->address};
  options.standardInputFile = script;
  e2e::RunResult s3270 = e2e::runProgram(options);
  ASSERT_EQ(s3270.exitCode, 0) << s3270.standardOutput << s3270.standardError;
  const std::string& output = s3270.standardOutput;
  std::string rows;
  std::size_t at = 0;
  // Ascii() prints each screen row on a line of its own after "data: ", a prefix of 6 characters.
  // Going on from the line's end keeps the same text inside a row from being taken for another
  // row.
  while ((at = output.find("data: ", at)) != std::string::npos) {
    std::size_t end = output.find('\n', at);
    rows += output.substr(at + 6, end - at - 6);
    at = end;
  }
  // 24 rows of 80 must be there before the rows are compared by index.
  ASSERT_EQ(rows.size(), 1920u) << output;
  for (std::size_t row = 0; row < 24; ++row) {
    // Compared row by row so that a failure names the row that differs.
    EXPECT_EQ(copy.substr(row * 80, 80), rows.substr(row * 80, 80)) << "row " << row + 1;
  }
}

}  // namespace
}  // namespace ehllapi
