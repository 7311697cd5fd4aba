#include "term/oia_line.h"

#include <gtest/gtest.h>

#include "term/layout.h"
#include "term/status_line.h"

namespace term {
namespace {

using tn3270::ConnectionState;
using tn3270::Lock;
using tn3270::OperatorError;

tn3270::Oia connected() {
  tn3270::Oia oia;
  oia.connection = ConnectionState::Tn3270eLuLu;
  oia.lock = Lock::None;
  oia.luName = "DEMOLU01";
  return oia;
}

TEST(OiaLine, KeyboardLockAsA3270ShowsIt) {
  struct Case {
    Lock lock;
    OperatorError error;
    const char* expected;
  } cases[] = {
      {Lock::None, OperatorError::None, ""},
      {Lock::TerminalWait, OperatorError::None, "X clock"},
      {Lock::SystemWait, OperatorError::None, "X SYSTEM"},
      {Lock::NotConnected, OperatorError::None, "X Not connected"},
      {Lock::OperatorError, OperatorError::ProtectedPosition, "X PROT"},
      {Lock::OperatorError, OperatorError::NumericOnly, "X NUM"},
      {Lock::OperatorError, OperatorError::Overflow, "X OVERFLOW"},
      {Lock::OperatorError, OperatorError::MinusFunction, "X -f"},
  };
  for (const Case& c : cases) {
    tn3270::Oia oia = connected();
    oia.lock = c.lock;
    oia.error = c.error;
    EXPECT_EQ(lockText(oia, Hold::None), c.expected);
    std::string line = oiaLine(oia, Hold::None, 0, 0, 80);
    EXPECT_EQ(line.substr(kOiaLockColumn, std::string(c.expected).size()), c.expected);
  }
}

TEST(OiaLine, HoldsShowWhenTheHostLeavesTheKeyboardFree) {
  struct Case {
    Hold hold;
    const char* expected;
  };
  for (Case c : {Case{Hold::Reserved, "X Reserved"}, Case{Hold::Taken, "X Taken"}}) {
    tn3270::Oia oia = connected();
    EXPECT_EQ(lockText(oia, c.hold), c.expected);
    EXPECT_EQ(oiaLine(oia, c.hold, 0, 0, 80).substr(kOiaLockColumn, std::string(c.expected).size()),
              c.expected);
    oia.lock = Lock::TerminalWait;
    EXPECT_EQ(lockText(oia, c.hold), "X clock");
    oia.lock = Lock::OperatorError;
    oia.error = OperatorError::ProtectedPosition;
    EXPECT_EQ(lockText(oia, c.hold), "X PROT");
  }
}

TEST(OiaLine, ConnectionInsertModeLuAndCursor) {
  tn3270::Oia oia = connected();
  oia.insertMode = true;
  oia.tls = true;
  std::string line = oiaLine(oia, Hold::None, 6, 15, 80);
  ASSERT_EQ(line.size(), 80u);
  EXPECT_EQ(line.substr(0, 2), "4A");
  EXPECT_EQ(line.substr(kOiaInsertColumn, 3), "Ins");
  EXPECT_EQ(line.substr(kOiaConnectionColumn, 24), "TN3270E TLS  LU DEMOLU01");
  EXPECT_EQ(line.substr(73), "007/016");

  oia.connection = ConnectionState::Tn3270;
  oia.tls = false;
  oia.insertMode = false;
  line = oiaLine(oia, Hold::None, 42, 131, 132);
  ASSERT_EQ(line.size(), 132u);
  EXPECT_EQ(line.substr(kOiaInsertColumn, 3), "   ");
  EXPECT_EQ(line.substr(kOiaConnectionColumn, 18), "TN3270  LU DEMOLU0");
  EXPECT_EQ(line.substr(125), "043/132");
}

// A host that offered TLS and went on in the clear without it.
TEST(OiaLine, NotSecureAfterAnOfferOfTls) {
  tn3270::Oia oia = connected();
  oia.tlsAbandoned = true;
  EXPECT_EQ(oiaLine(oia, Hold::None, 0, 0, 80).substr(kOiaConnectionColumn, 31),
            "TN3270E NOT SECURE  LU DEMOLU01");
}

TEST(OiaLine, DisconnectedShowsNoProtocolOrLu) {
  tn3270::Oia oia;  // disconnected
  oia.luName = "DEMOLU01";
  std::string line = oiaLine(oia, Hold::None, 0, 0, 80);
  EXPECT_EQ(line.substr(0, kOiaLockColumn), std::string(kOiaLockColumn, ' '));
  EXPECT_EQ(line.find("DEMOLU01"), std::string::npos);
  EXPECT_NE(line.find("X Not connected"), std::string::npos);
}

// The status line's facts with the default table's keys.
StatusInfo info(const std::string& session, const std::string& message, bool prefixPending = false,
                bool takenHere = false) {
  return {session, message, prefixPending, takenHere, "^a", "^a ?", "^a g"};
}

TEST(StatusLine, SessionMessageAndTheKeyHint) {
  std::string line = statusLine(info("tn3270://h:23", "keyboard locked", false), 60);
  ASSERT_EQ(line.size(), 60u);
  EXPECT_EQ(line.substr(0, 32), " tn3270://h:23 | keyboard locked");
  EXPECT_EQ(line.substr(49), "keys: ^a ? ");
  EXPECT_NE(statusLine(info("x", "", true), 60).find("^a and a key ..."), std::string::npos);
  EXPECT_EQ(statusLine(info("x", "", false, true), 60).substr(44), "^a g hands back ");
  // A long message is cut, never the hint.
  line = statusLine(info("tn3270://h:23", std::string(200, 'm'), false), 40);
  ASSERT_EQ(line.size(), 40u);
  EXPECT_EQ(line.substr(29), "keys: ^a ? ");
  // A message that does not fit beside the session's description cuts the description.
  line = statusLine(info("A DEMO | talvor[4123] WRITE_SUPER INTERCEPT",
                         "the session stays open: talvor[4123] intercepts the close", false),
                    80);
  EXPECT_EQ(line,
            " A DEMO  | the session stays open: talvor[4123] intercepts the close "
            "keys: ^a ? ");
}

// A name beyond ASCII (a switch name, say) takes one column a character, and a cut never
// splits a character.
TEST(StatusLine, CountsCharactersNotBytes) {
  const std::string name = "A R\u00e9sum\u00e9 \u20ac";  // "A Résumé €": 10 characters
  std::string line = statusLine(info(name, "", false), 40);
  EXPECT_EQ(line, " " + name + std::string(40 - 11 - 12, ' ') + " keys: ^a ? ");
  // Room for ten characters: the cut falls before the euro sign, not inside it.
  line = statusLine(info(name + std::string(40, 'x'), "", false), 22);
  EXPECT_EQ(line, " A R\u00e9sum\u00e9  keys: ^a ? ");
}

TEST(Layout, TheScreenNeedsTwoMoreRowsThanTheHostGives) {
  struct Case {
    uint16_t termRows, termCols, screenRows, screenCols;
    bool fits;
  } cases[] = {
      {27, 80, 24, 80, true},  {26, 80, 24, 80, true},   {25, 80, 24, 80, false},
      {27, 79, 24, 80, false}, {27, 80, 27, 132, false}, {29, 132, 27, 132, true},
      {45, 80, 43, 80, true},  {44, 200, 43, 80, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitScreen(c.termRows, c.termCols, c.screenRows, c.screenCols).fits, c.fits)
        << c.termRows << "x" << c.termCols;
  }
  EXPECT_EQ(tooSmallText(20, 60, fitScreen(20, 60, 24, 80), "^a q"),
            "Terminal too small: 60x20, the host screen needs 80x26. Make it larger, or press "
            "^a q to quit.");
}

}  // namespace
}  // namespace term
