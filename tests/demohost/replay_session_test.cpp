#include "demohost/replay_session.h"

#include <gtest/gtest.h>

#include "recording/recording_parser.h"
#include "tests/support/hex.h"
#include "tn3270/telnet_parser.h"

namespace demohost {
namespace {

using tn3270::test::hex;

// Two screens that restore the keyboard, 'ONE' and 'TWO' at 1,1, with an input field after.
const char* kOne = "F5C2D6D5C51D40";
const char* kTwo = "F5C2E3E6D61D40";
const char* kThree = "F5C2E3C8D9C5C51D40";

ReplaySource source(const std::string& name, const std::string& lu, const std::string& lines) {
  ReplaySource s;
  s.name = name;
  std::string text = "talvor-recording 1\nterminal IBM-3278-2\ntn3270e no\n";
  if (!lu.empty()) text += "lu " + lu + "\n";
  recording::RecordingError e;
  EXPECT_TRUE(recording::parseRecording(text + lines, s.recording, e)) << e.text();
  return s;
}

// One Enter recorded: the first screen, the terminal's Enter with 'A' at 1,5, the second
// screen, then `end` (how the session ended, or nothing).
std::vector<ReplaySource> oneEnter(const std::string& end = "") {
  return {source("walk.rec", "",
                 std::string("host +0.000 ") + kOne +
                     "\nclient +1.000 7D4044 114044 C1\nhost +1.100 " + kTwo + "\n" + end)};
}

// A classic TN3270 terminal talking to the session: negotiation, then records both ways.
class Terminal {
 public:
  Terminal(const std::vector<ReplaySource>& sources, ReplaySettings settings = {})
      : session_(
            sources, settings, "peer", [this](const std::string& l) { log.push_back(l); }, 0) {}

  // Negotiates as a classic terminal of this type ("IBM-3278-2@LUB" asks for an LU).
  void negotiate(const std::string& type) {
    std::vector<uint8_t> is = hex("FFFA1800");
    is.insert(is.end(), type.begin(), type.end());
    for (uint8_t b : hex("FFF0")) is.push_back(b);
    send(hex("FFFB18"));
    send(is);
    send(hex("FFFB19 FFFD19 FFFB00 FFFD00"));
    ASSERT_TRUE(session_.negotiated());
    parser_.setRecordMode(true);
  }
  void send(const std::vector<uint8_t>& bytes, int64_t now = 0) {
    session_.receive(bytes, now);
    take();
  }
  void record(const char* hexText, int64_t now = 0) {
    std::vector<uint8_t> r = hex(hexText);
    for (uint8_t b : hex("FFEF")) r.push_back(b);
    send(r, now);
  }
  void tick(int64_t now) {
    session_.tick(now);
    take();
  }
  // The host records received since the last call.
  std::vector<std::vector<uint8_t>> records() {
    std::vector<std::vector<uint8_t>> out;
    for (tn3270::telnet::Event& e : events_)
      if (e.kind == tn3270::telnet::Event::Kind::Record) out.push_back(std::move(e.data));
    events_.clear();
    return out;
  }

  ReplaySession session_;
  std::vector<std::string> log;

 private:
  void take() {
    parser_.feed(session_.output(), events_);
    session_.output().clear();
  }
  tn3270::telnet::Parser parser_;
  std::vector<tn3270::telnet::Event> events_;
};

using Records = std::vector<std::vector<uint8_t>>;

TEST(ReplaySession, SendsTheHostsRecordsAndAnswersWhatWasRecorded) {
  std::vector<ReplaySource> sources = oneEnter("ended host\n");
  Terminal t(sources);
  t.negotiate("IBM-3278-2");
  EXPECT_EQ(t.records(), Records{hex(kOne)});
  t.record("7D4044 114044 C1");
  EXPECT_EQ(t.records(), Records{hex(kTwo)});
  // Everything recorded is done: the session ends as the recorded one did.
  EXPECT_TRUE(t.session_.finished());
  EXPECT_EQ(t.log.back(), "peer: the recording has ended");
}

// A session the terminal closed when it was recorded, or one whose file does not say, stays
// after its last record, so that the terminal's next command still reads the last screen;
// what the terminal sends then is a departure, and the idle limit ends it if nothing comes.
TEST(ReplaySession, StaysAfterTheLastRecordUnlessTheHostClosedIt) {
  for (const char* ended : {"", "ended terminal\n"}) {
    std::vector<ReplaySource> sources = oneEnter(ended);
    for (bool sends : {true, false}) {
      Terminal t(sources, ReplaySettings{recording::MatchRule::Loose, false, 60000});
      t.negotiate("IBM-3278-2");
      t.record("7D4044 114044 C1", 100);
      EXPECT_EQ(t.records(), (Records{hex(kOne), hex(kTwo)}));
      EXPECT_FALSE(t.session_.finished()) << ended;
      EXPECT_EQ(t.session_.deadline(), 100 + 60000);
      if (sends) {
        t.record("7D4044", 200);
        EXPECT_EQ(t.records().size(), 1u);
        EXPECT_NE(t.log.back().find("the recording has ended; this record came, not recorded"),
                  std::string::npos)
            << t.log.back();
      } else {
        t.tick(100 + 60000);
        EXPECT_TRUE(t.session_.finished()) << ended;
        EXPECT_EQ(t.log.back(), "peer: no input within the idle limit; the session ends");
      }
    }
  }
}

TEST(ReplaySession, TheLuAskedForPicksTheRecordingMadeOnIt) {
  std::vector<ReplaySource> sources{
      source("a.rec", "LUA", std::string("host +0.000 ") + kOne + "\n"),
      source("b.rec", "LUB", std::string("host +0.000 ") + kTwo + "\n")};
  Terminal t(sources);
  t.negotiate("IBM-3278-2@lub");
  EXPECT_EQ(t.records(), Records{hex(kTwo)});
  EXPECT_NE(t.log.front().find("LU LUB, replaying b.rec"), std::string::npos) << t.log.front();
}

TEST(ReplaySession, TheFirstInputThatMatchesPicksAmongRecordings) {
  std::string first = std::string("host +0.000 ") + kOne + "\n";
  std::vector<ReplaySource> sources{
      source("a.rec", "", first + "client +1.000 7D4044 114044 C1\nhost +1.100 " + kTwo + "\n"),
      source("b.rec", "", first + "client +1.000 7D4044 114044 C2\nhost +1.100 " + kThree + "\n")};
  Terminal t(sources);
  t.negotiate("IBM-3278-2");
  EXPECT_EQ(t.records(), Records{hex(kOne)});
  t.record("7D4044 114044 C2");
  EXPECT_EQ(t.records(), Records{hex(kThree)});
}

TEST(ReplaySession, ADepartureIsShownLoggedAndEndsTheSession) {
  std::vector<ReplaySource> sources = oneEnter();
  Terminal t(sources);
  t.negotiate("IBM-3278-2");
  t.records();
  t.record("F34044", 500);
  Records shown = t.records();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0][0], 0xF5);  // an Erase/Write of its own
  EXPECT_EQ(t.log.back(),
            "peer: departed from walk.rec at line 5: another AID; expected Enter cursor(1,5) "
            "SBA(1,5) 'A'; came PF3 cursor(1,5)");
  EXPECT_FALSE(t.session_.finished());
  EXPECT_EQ(t.session_.deadline(), 500 + ReplaySession::kDepartureShownMs);
  // The next key ends it.
  t.record("7D4044");
  EXPECT_TRUE(t.session_.finished());
}

TEST(ReplaySession, TheRecordedPaceIsKeptWhenAskedFor) {
  std::vector<ReplaySource> sources{source("walk.rec", "",
                                           std::string("host +0.000 ") + kOne +
                                               "\nclient +1.000 7D4044\n"
                                               "host +3.500 " +
                                               kTwo + "\n")};
  Terminal t(sources, {recording::MatchRule::Loose, true});
  t.negotiate("IBM-3278-2");
  t.records();
  t.record("7D4044", 10000);
  EXPECT_TRUE(t.records().empty());
  EXPECT_EQ(t.session_.deadline(), 12500);
  t.tick(12499);
  EXPECT_TRUE(t.records().empty());
  t.tick(12500);
  EXPECT_EQ(t.records(), Records{hex(kTwo)});
}

}  // namespace
}  // namespace demohost
