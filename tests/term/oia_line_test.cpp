#include "term/oia_line.h"

#include <gtest/gtest.h>

#include "term/layout.h"
#include "term/status_line.h"
#include "term/text_wrap.h"

namespace term {
namespace {

using tn3270::ConnectionState;
using tn3270::Lock;
using tn3270::OperatorError;

// A session with a free keyboard, so a test needs to change only what it is about.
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

TEST(OiaLine, NewsTakesTheProtocolsPlaceOrLinesOfItsOwn) {
  tn3270::Oia oia = connected();
  oia.insertMode = true;
  EXPECT_EQ(oiaWithNews(oia, Hold::None, 6, 15, 80, ""),
            std::vector<std::string>{oiaLine(oia, Hold::None, 6, 15, 80)});
  // Room from column 36 to a blank before the position: 36 columns at 80.
  const std::string fits = "screen appended to talvor-screen.txt";
  ASSERT_EQ(fits.size(), 36u);
  EXPECT_EQ(oiaWithNews(oia, Hold::None, 6, 15, 80, fits),
            std::vector<std::string>{std::string("4A") + std::string(28, ' ') + "Ins   " + fits +
                                     " 007/016"});
  // One more character: the news goes above, wrapped at the whole width, and the OIA keeps
  // its LU.
  std::vector<std::string> lines =
      oiaWithNews(oia, Hold::None, 6, 15, 40, fits + "!, and a few words more");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " screen appended to talvor-screen.txt!, ");
  EXPECT_EQ(lines[1], " and a few words more                   ");
  EXPECT_EQ(lines[2], oiaLine(oia, Hold::None, 6, 15, 40));
}

// The status line's facts with the default table's keys.
StatusInfo info(const std::string& session, const std::string& message, bool prefixPending = false,
                bool takenHere = false, bool readOnly = false) {
  return {session, message, prefixPending, takenHere, readOnly, "^a", "^a ?", "^a g"};
}

TEST(StatusLine, SessionMessageAndTheKeyHint) {
  std::vector<std::string> lines = statusLines(info("tn3270://h:23", "keyboard locked"), 60);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 60u);
  EXPECT_EQ(lines[0].substr(0, 32), " tn3270://h:23 | keyboard locked");
  EXPECT_EQ(lines[0].substr(49), "keys: ^a ? ");
  EXPECT_NE(statusLines(info("x", "", true), 60)[0].find("^a and a key ..."), std::string::npos);
  EXPECT_EQ(statusLines(info("x", "", false, true), 60)[0].substr(44), "^a g hands back ");
  // A terminal that only watches says so from the start.
  EXPECT_EQ(statusLines(info("A DEMO", "", false, false, true), 60)[0].substr(38),
            "read-only  keys: ^a ? ");
  EXPECT_EQ(statusText(info("A DEMO", "gone")), "A DEMO | gone  keys: ^a ?");
}

// Nothing is cut: what does not fit one line is wrapped onto more, the hint on the last.
TEST(StatusLine, WrapsWhatDoesNotFit) {
  std::vector<std::string> lines =
      statusLines(info("A DEMO | talvor[4123] WRITE_SUPER INTERCEPT",
                       "the session stays open: talvor[4123] intercepts the close"),
                  80);
  ASSERT_EQ(lines.size(), 2u);
  // The message on a line of its own.
  EXPECT_EQ(lines[0], fitColumns(" A DEMO | talvor[4123] WRITE_SUPER INTERCEPT", 80));
  EXPECT_EQ(lines[1], fitColumns(" the session stays open: talvor[4123] intercepts the close", 69) +
                          "keys: ^a ? ");
  // At 132 columns the same is one line.
  lines = statusLines(info("A DEMO | talvor[4123] WRITE_SUPER INTERCEPT",
                           "the session stays open: talvor[4123] intercepts the close"),
                      132);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 132u);
  // A last line too full for the hint: the hint on a line of its own.
  lines = statusLines(info("tn3270://h:23", std::string(36, 'm')), 40);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " tn3270://h:23                          ");
  EXPECT_EQ(lines[1], " " + std::string(36, 'm') + "   ");
  EXPECT_EQ(lines[2], std::string(29, ' ') + "keys: ^a ? ");
}

// A name beyond ASCII (a switch name, say) takes one column a character, and a break never
// splits a character.
TEST(StatusLine, CountsCharactersNotBytes) {
  const std::string name = "A R\u00e9sum\u00e9 \u20ac";  // "A Résumé €": 10 characters
  std::vector<std::string> lines = statusLines(info(name, ""), 40);
  EXPECT_EQ(lines,
            std::vector<std::string>{" " + name + std::string(40 - 11 - 12, ' ') + " keys: ^a ? "});
  // Eight columns a line: the word is broken between characters, the hint too.
  lines = statusLines(info("A R\u00e9sum\u00e9\u20ac\u20ac\u20ac", ""), 10);
  EXPECT_EQ(lines, (std::vector<std::string>{" A        ", " R\u00e9sum\u00e9\u20ac\u20ac ",
                                             " \u20ac        ", " keys: ^a ", "        ? "}));
}

TEST(Layout, TheHostScreenFitsWithTwoOneOrNoRowsUnderIt) {
  struct Case {
    uint16_t termRows, termCols, screenRows, screenCols;
    bool fits;
    Room room;
  } cases[] = {
      {27, 80, 24, 80, true, Room::Both},        {26, 80, 24, 80, true, Room::Both},
      {25, 80, 24, 80, true, Room::OiaOnly},     {24, 80, 24, 80, true, Room::ScreenOnly},
      {23, 80, 24, 80, false, Room::ScreenOnly}, {27, 79, 24, 80, false, Room::Both},
      {27, 80, 27, 132, false, Room::Both},      {29, 132, 27, 132, true, Room::Both},
      {43, 80, 43, 80, true, Room::ScreenOnly},  {42, 200, 43, 80, false, Room::ScreenOnly},
  };
  for (const Case& c : cases) {
    Fit fit = fitScreen(c.termRows, c.termCols, c.screenRows, c.screenCols);
    EXPECT_EQ(fit.fits, c.fits) << c.termRows << "x" << c.termCols;
    if (fit.fits) {
      EXPECT_EQ(fit.room, c.room) << c.termRows << "x" << c.termCols;
    }
  }
  EXPECT_EQ(tooSmallText(20, 60, fitScreen(20, 60, 24, 80), "^a q"),
            "Terminal too small: 60x20, the host screen needs 80x24. Make it larger, or press "
            "^a q to quit.");
}

TEST(Layout, LinesUnderAndOverTheScreen) {
  BottomFacts facts;
  facts.oia = connected();
  facts.cursorRow = 6;
  facts.cursorCol = 15;
  facts.status = info("tn3270://h:23", "");
  const std::string oia = oiaLine(facts.oia, Hold::None, 6, 15, 80);
  const std::string status = statusLines(facts.status, 80)[0];
  auto lines = [&](uint16_t rows) {
    return bottomLines(fitScreen(rows, 80, 24, 80), rows, 80, 24, facts);
  };
  // Two rows and more: the OIA and the status line right under the screen.
  EXPECT_EQ(lines(30), (std::vector<BottomLine>{{24, oia, false}, {25, status, true}}));
  // One: the OIA alone.
  EXPECT_EQ(lines(25), (std::vector<BottomLine>{{24, oia, false}}));
  // None: nothing over the screen while there is no news.
  EXPECT_EQ(lines(24), std::vector<BottomLine>{});

  // A message: in the OIA, or folded with it over the last row.
  facts.status.message = "screen appended to x.txt";
  const std::string news =
      oiaWithNews(facts.oia, Hold::None, 6, 15, 80, "screen appended to x.txt")[0];
  EXPECT_EQ(lines(25), (std::vector<BottomLine>{{24, news, false}}));
  EXPECT_EQ(lines(24), (std::vector<BottomLine>{{23, news, true}}));
  // The status key: the whole status line in the OIA.
  facts.status.message.clear();
  facts.statusWanted = true;
  const std::string folded =
      oiaWithNews(facts.oia, Hold::None, 6, 15, 80, statusText(facts.status))[0];
  EXPECT_EQ(lines(24), (std::vector<BottomLine>{{23, folded, true}}));
  EXPECT_EQ(lines(25), (std::vector<BottomLine>{{24, folded, false}}));
  // A keyboard that waits for the person shows over the screen without news.
  facts.statusWanted = false;
  facts.oia.lock = Lock::OperatorError;
  facts.oia.error = OperatorError::ProtectedPosition;
  EXPECT_EQ(lines(24),
            (std::vector<BottomLine>{{23, oiaLine(facts.oia, Hold::None, 6, 15, 80), true}}));
  // A status line of two lines under the screen of a terminal with one row to spare for it
  // rises over the screen's last row.
  facts.oia = connected();
  facts.status.message = std::string(60, 'm');
  std::vector<BottomLine> two = lines(26);
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[0].row, 23);
  EXPECT_EQ(two[0].text, oia);
  EXPECT_EQ(two[2].row, 25);
}

}  // namespace
}  // namespace term
