#include "demohost/demo_session.h"

#include <gtest/gtest.h>

#include "tests/demohost/client_script.h"

namespace demohost {
namespace {

using namespace demohost::test;
using tn3270::test::toHex;
using Kind = tn3270::telnet::Event::Kind;

class SessionTest : public testing::Test {
 protected:
  void open() {
    session_ = std::make_unique<DemoSession>(
        config_, pool_, dataSets_, "peer", [this](const std::string& l) { log_.push_back(l); },
        now_, [] { return std::time_t(1'700'000'000); });
    drain();
  }
  void send(const std::vector<uint8_t>& bytes) {
    session_->receive(bytes, now_);
    drain();
  }
  void tick(int64_t ms) {
    now_ += ms;
    session_->tick(now_);
    drain();
  }
  void drain() {
    wire_.insert(wire_.end(), session_->output().begin(), session_->output().end());
    parser_.feed(session_->output(), events_);
    session_->output().clear();
  }
  // Records the host has written since the last call, without TN3270E headers.
  std::vector<std::vector<uint8_t>> records(bool tn3270e = false) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& e : events_) {
      if (e.kind != Kind::Record) continue;
      out.push_back(tn3270e && e.data.size() >= 5
                        ? std::vector<uint8_t>(e.data.begin() + 5, e.data.end())
                        : e.data);
    }
    events_.clear();
    return out;
  }
  std::vector<std::vector<uint8_t>> headers() {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& e : events_)
      if (e.kind == Kind::Record) out.emplace_back(e.data.begin(), e.data.begin() + 5);
    return out;
  }
  bool logged(const std::string& part) const {
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  void logOnClassic() {
    send(readModifiedRecord(0x7D, {{logonUser(), "demo"}, {logonPassword(), "DEMO"}}));
  }
  std::vector<uint8_t> readModifiedRecord(
      uint8_t aid, const std::vector<std::pair<uint16_t, std::string>>& fields) {
    return wire(readModified(aid, 0, fields));
  }

  HostConfig config_;
  LuPool pool_{{}};
  UserDataSets dataSets_;
  int64_t now_ = 1000;
  std::unique_ptr<DemoSession> session_;
  tn3270::telnet::Parser parser_;
  std::vector<tn3270::telnet::Event> events_;
  std::vector<uint8_t> wire_;
  std::vector<std::string> log_;
};

TEST_F(SessionTest, ClassicModel2GetsTheLogonPanelWithEraseWrite) {
  open();
  send(classicNegotiation("IBM-3278-2"));
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], 0xF5);      // Erase/Write: model 2 has no other size
  EXPECT_NE(r[0][1] & 0x02, 0);  // the keyboard is restored
  EXPECT_NE(visibleText(r[0]).find("TALVOR DEMONSTRATION HOST"), std::string::npos);
  EXPECT_TRUE(logged("peer: TN3270 IBM-3278-2 LU DEMOLU01"));
  logOnClassic();
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(visibleText(r[0]).find("READY"), std::string::npos);
}

TEST_F(SessionTest, AnyChunkingGivesTheSameConversation) {
  std::vector<uint8_t> script =
      concat({classicNegotiation("IBM-3279-2"),
              readModifiedRecord(0x7D, {{logonUser(), "DEMO"}, {logonPassword(), "DEMO"}}),
              readModifiedRecord(0x7D, {{2 * 80 + 1, "LISTCAT"}})});
  open();
  send(script);
  std::vector<uint8_t> whole = wire_;
  ASSERT_EQ(records().size(), 3u);
  for (size_t size : {1, 2, 3, 7}) {
    wire_.clear();
    open();
    for (size_t at = 0; at < script.size(); at += size)
      send(std::vector<uint8_t>(script.begin() + long(at),
                                script.begin() + long(std::min(script.size(), at + size))));
    EXPECT_EQ(toHex(wire_), toHex(whole)) << "chunks of " << size;
  }
}

TEST_F(SessionTest, IacInsideDataTravelsDoubledBothWays) {
  open();
  send(classicNegotiation("IBM-3278-2"));
  logOnClassic();
  records();
  // EBCDIC FF (EO) typed into the command line arrives as FF FF on the wire.
  std::vector<uint8_t> echo = readModified(0x7D, 0, {{2 * 80 + 1, "ECHO "}});
  echo.push_back(0xFF);
  send(wire(echo));
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(std::find(r[0].begin(), r[0].end(), 0xFF), r[0].end());
}

TEST_F(SessionTest, GarbageCostsNothingButAMessage) {
  open();
  send(hex("00 01 02 41 42 0D 0A"));  // NVT text before negotiation: ignored
  send(classicNegotiation("IBM-3278-2"));
  records();
  for (const char* bad : {"7D", "7D 40", "7D 40 40 11 7F 7F C1", "7D 40 40 11 40"}) {
    send(wire(hex(bad)));
    auto r = records();
    ASSERT_EQ(r.size(), 1u) << bad;
    EXPECT_EQ(toHex(r[0]), "F1 C2") << bad;  // keyboard unlocked, screen kept
  }
  EXPECT_TRUE(logged("inbound record: "));
  logOnClassic();
  EXPECT_NE(visibleText(records().at(0)).find("READY"), std::string::npos);
}

TEST_F(SessionTest, OversizeSubnegotiationAndRecordAreDropped) {
  open();
  std::vector<uint8_t> sb = hex("FF FA 18 00");
  sb.resize(sb.size() + 5000, 'A');
  sb.insert(sb.end(), {0xFF, 0xF0});
  send(sb);
  EXPECT_TRUE(logged("dropped a subnegotiation"));
  send(classicNegotiation("IBM-3278-2"));
  records();
  std::vector<uint8_t> big(70000, 0xC1);
  send(wire(big));
  EXPECT_TRUE(logged("dropped a record"));
  logOnClassic();
  EXPECT_NE(visibleText(records().at(0)).find("READY"), std::string::npos);
}

TEST_F(SessionTest, AClientThatNeverAnswersIsGivenUp) {
  open();
  EXPECT_EQ(session_->deadline(), now_ + DemoSession::kNegotiationTimeoutMs);
  tick(DemoSession::kNegotiationTimeoutMs - 1);
  EXPECT_FALSE(session_->finished());
  tick(1);
  EXPECT_TRUE(session_->finished());
  EXPECT_TRUE(logged("negotiation failed: no answer"));
}

// The idle limit counts from the last input, at the logon panel and after logon alike; the
// terminal is told before the host closes.
TEST_F(SessionTest, AnIdleSessionIsToldAndClosed) {
  config_.idleMs = 60000;
  for (bool loggedOn : {false, true}) {
    log_.clear();
    open();
    send(classicNegotiation("IBM-3278-2"));
    if (loggedOn) logOnClassic();
    records();
    EXPECT_EQ(session_->deadline(), now_ + 60000);
    tick(59999);
    EXPECT_TRUE(records().empty());
    send(readModifiedRecord(0x7D, {}));  // input starts the count again
    records();
    tick(59999);
    EXPECT_FALSE(session_->finished());
    tick(1);
    auto r = records();
    ASSERT_EQ(r.size(), 1u) << loggedOn;
    EXPECT_NE(visibleText(r[0]).find("DEMO007W No input for 1 minute; session ended."),
              std::string::npos)
        << visibleText(r[0]);
    EXPECT_TRUE(session_->finished());
    EXPECT_TRUE(logged("session ended: no input for 1 minute"));
  }
}

TEST_F(SessionTest, TheIdleLimitOfATn3270eSessionEndsItsBind) {
  config_.idleMs = 90000;
  open();
  send(tn3270eNegotiation("IBM-3278-2", hex("00")));  // BIND-IMAGE
  records(true);
  tick(90000);
  auto h = headers();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0][0], 0x00);  // the message
  EXPECT_EQ(h[1][0], 0x04);  // UNBIND
  EXPECT_TRUE(logged("no input for 90 seconds"));
  EXPECT_TRUE(session_->finished());
}

// A short idle limit shortens the negotiation limit with it.
TEST_F(SessionTest, NegotiationHasAtMostTheIdleLimit) {
  for (int64_t idle : {int64_t(3000), DemoSession::kNegotiationTimeoutMs * 2}) {
    config_.idleMs = idle;
    log_.clear();
    open();
    int64_t limit = std::min(idle, DemoSession::kNegotiationTimeoutMs);
    EXPECT_EQ(session_->deadline(), now_ + limit);
    tick(limit);
    EXPECT_TRUE(session_->finished()) << idle;
    EXPECT_TRUE(logged("negotiation failed: no answer within")) << idle;
  }
}

TEST_F(SessionTest, RepeatedWrongPasswordsEndTheSession) {
  open();
  send(classicNegotiation("IBM-3278-2"));
  records();
  for (int i = 1; i <= DemoApplication::kMaxFailedLogons; ++i) {
    send(readModifiedRecord(0x7D, {{logonUser(), "DEMO"}, {logonPassword(), "WRONG"}}));
    auto r = records();
    ASSERT_EQ(r.size(), 1u);
    bool last = i == DemoApplication::kMaxFailedLogons;
    EXPECT_EQ(session_->finished(), last) << i;
    EXPECT_NE(visibleText(r[0]).find(last ? "DEMO006E" : "DEMO002E"), std::string::npos)
        << visibleText(r[0]);
  }
  EXPECT_TRUE(logged("session ended: 5 failed logons"));
}

TEST_F(SessionTest, DelayHoldsEachReplyAndTheKeyboardStaysLocked) {
  config_.delayMs = 250;
  open();
  send(classicNegotiation("IBM-3278-2"));
  ASSERT_EQ(records().size(), 1u);  // the first screen is not a reply
  logOnClassic();
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(session_->deadline(), now_ + 250);
  // A second AID while locked waits its turn.
  send(readModifiedRecord(0x7D, {{2 * 80 + 1, "TIME"}}));
  tick(249);
  EXPECT_TRUE(records().empty());
  tick(1);
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(visibleText(r[0]).find("READY"), std::string::npos);
  EXPECT_EQ(visibleText(r[0]).find("TIME-"), std::string::npos);
  tick(250);
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(visibleText(r[0]).find("TIME-"), std::string::npos);
}

TEST_F(SessionTest, Tn3270eSendsBindThenQueryAndUsesTheReply) {
  open();
  send(tn3270eNegotiation("IBM-3278-4-E", hex("00 02 04")));
  auto h = headers();
  auto r = records(true);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(toHex(h[0]), "03 00 00 00 00");  // BIND-IMAGE first
  EXPECT_EQ(r[0][0], 0x31);
  EXPECT_EQ(r[0][22], 43);                   // alternate rows of model 4
  EXPECT_EQ(toHex(h[1]), "00 00 01 00 01");  // 3270-DATA, ERROR-RESPONSE, seq 1
  EXPECT_EQ(toHex(r[1]), "F3 00 05 01 FF 02");
  // Query reply: Usable Area 80x43 with colour.
  send(wire(hex("88 00 17 81 81 01 00 00 50 00 2B 01 00 0A 02 E5 00 02 00 6F 09 0C 0D 70"
                " 00 08 81 86 00 01 F1 F1"),
            true));
  r = records(true);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], 0x7E);  // Erase/Write Alternate for 43x80
  EXPECT_NE(visibleText(r[0]).find("Screen 43x80"), std::string::npos);
  EXPECT_NE(std::find(r[0].begin(), r[0].end(), 0x29), r[0].end());  // SFE for colour
  // The client reports a command reject for record 2.
  send(wire(hex("02 00 01 00 02 00"), false));
  EXPECT_TRUE(logged("negative response to record 2: command reject"));
}

TEST_F(SessionTest, UpdatesAskForAResponseInAnyCaseAndPositiveOnesAreQuiet) {
  open();
  send(tn3270eNegotiation("IBM-3278-2", hex("02")));
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(toHex(h[0]), "00 00 01 00 00");  // the logon panel: answer on error only
  records();
  send(wire(readModified(0x7D, 0, {{logonUser(), "DEMO"}, {logonPassword(), "WRONG"}}), true));
  h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(toHex(h[0]), "00 00 02 00 01");  // the message update: answer always
  records();
  size_t lines = log_.size();
  send(wire(hex("02 00 00 00 01 00")));  // positive response, DEVICE-END
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(log_.size(), lines);
}

TEST_F(SessionTest, Tn3270eWithoutQueryAnswerFallsBackToTheTypeSize) {
  open();
  send(tn3270eNegotiation("IBM-3278-4-E", hex("02")));
  records();
  tick(DemoSession::kQueryTimeoutMs);
  auto r = records(true);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], 0x7E);
  EXPECT_TRUE(logged("no query reply"));
}

TEST_F(SessionTest, ScreenCommandReadsTheBuffer) {
  open();
  send(classicNegotiation("IBM-3278-2"));
  logOnClassic();
  records();
  send(readModifiedRecord(0x7D, {{2 * 80 + 1, "SCREEN"}}));
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(toHex(r[0]), "F2");
  std::vector<uint8_t> buffer{0x60, 0x40, 0x40, 0x1D, 0x60};
  buffer.resize(3 + 1920, 0x40);
  buffer.insert(buffer.begin() + 3 + 100, {0x1D, 0x40});
  buffer.resize(3 + 1920 + 1);  // two attributes, each one position
  buffer.pop_back();
  send(wire(buffer));
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(visibleText(r[0]).find("2 fields, 1 input fields"), std::string::npos);
}

TEST_F(SessionTest, Pf3OnTheLogonPanelUnbindsAndEnds) {
  open();
  send(tn3270eNegotiation("IBM-3278-2", hex("00 02")));
  records();
  send(wire(hex("F3 40 40"), true));
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0][0], 0x04);  // UNBIND
  EXPECT_TRUE(session_->finished());
}

TEST_F(SessionTest, AttentionUnlocksTheKeyboard) {
  open();
  send(classicNegotiation("IBM-3278-2"));
  records();
  send(hex("FF F3"));  // IAC BREAK
  auto r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(toHex(r[0]), "F1 C2");
}

}  // namespace
}  // namespace demohost
