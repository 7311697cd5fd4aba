/*
 * Drives the server side of the telnet negotiation with raw client bytes and compares its exact
 * answers. The bytes pass through the telnet parser, and the resulting events go to handle(),
 * which appends the reply; begin() has to come first and offers TN3270E. A client that accepts
 * goes on to device type and functions, one that declines falls back to classic TN3270 with
 * terminal type, end of record and binary. Either way the session takes an LU from a shared pool
 * and must give it back when it fails or ends.
 */
#include "demohost/negotiation.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace demohost {
namespace {

using tn3270::test::ascii;
using tn3270::test::concat;
using tn3270::test::hex;
using tn3270::test::toHex;
using State = ServerNegotiation::State;
using Mode = ServerNegotiation::Mode;

class NegotiationTest : public testing::Test {
 protected:
  // Each test starts with both LUs free and the opening DO TN3270E (FF FD 28) already sent.
  NegotiationTest() : pool_({"LUTEST01", "LUTEST02"}), n_(pool_) {
    std::vector<uint8_t> out;
    n_.begin(out);
    EXPECT_EQ(toHex(out), "FF FD 28");
  }

  // What the server answers to these client bytes.
  std::string client(const std::vector<uint8_t>& bytes) {
    // An empty string from this helper means the server stayed silent. The parser and the
    // negotiation are members, so their state carries over from one call to the next.
    std::vector<tn3270::telnet::Event> events;
    parser_.feed(bytes, events);
    std::vector<uint8_t> out;
    for (const auto& e : events) n_.handle(e, out);
    return toHex(out);
  }

  // Must stay declared before n_: the negotiation is built on the pool and returns its LU when
  // destroyed, and members are destroyed in reverse order.
  LuPool pool_;
  tn3270::telnet::Parser parser_;
  ServerNegotiation n_;
};

// Within FF FA 28 ... FF F0, 02 is the device type and 03 the functions; 07 requests and 04
// confirms. The 01 after the type name is CONNECT, asking for a given LU. The functions 00, 02 and
// 04 are all supported, so the server confirms the list unchanged and is ready at once.
TEST_F(NegotiationTest, Tn3270eAsObservedWithS3270) {
  EXPECT_EQ(client(hex("FF FB 28")), "FF FA 28 08 02 FF F0");
  EXPECT_EQ(client(concat({hex("FF FA 28 02 07"), ascii("IBM-3278-4-E"), hex("01"),
                           ascii("LUTEST01"), hex("FF F0")})),
            toHex(concat({hex("FF FA 28 02 04"), ascii("IBM-3278-4-E"), hex("01"),
                          ascii("LUTEST01"), hex("FF F0")})));
  EXPECT_EQ(client(hex("FF FA 28 03 07 00 02 04 FF F0")), "FF FA 28 03 04 00 02 04 FF F0");
  EXPECT_EQ(n_.state(), State::Ready);
  EXPECT_EQ(n_.mode(), Mode::Tn3270e);
  EXPECT_EQ(n_.luName(), "LUTEST01");
  EXPECT_EQ(n_.terminal().alternateRows, 43);
  EXPECT_TRUE(n_.functions().bindImage && n_.functions().responses && n_.functions().sysreq);
}

// The server hands out the first free LU, LUTEST01, and names it after the type so that the client
// learns it.
TEST_F(NegotiationTest, WithoutConnectTheHostPicksTheLu) {
  client(hex("FF FB 28"));
  EXPECT_EQ(client(concat({hex("FF FA 28 02 07"), ascii("IBM-3278-2"), hex("FF F0")})),
            toHex(concat({hex("FF FA 28 02 04"), ascii("IBM-3278-2"), hex("01"), ascii("LUTEST01"),
                          hex("FF F0")})));
}

TEST_F(NegotiationTest, UnsupportedFunctionsGetACounterProposal) {
  client(hex("FF FB 28"));
  client(concat({hex("FF FA 28 02 07"), ascii("IBM-3278-2"), hex("FF F0")}));
  // DATA-STREAM-CTL (01) and SCS-CTL-CODES (03) are printer functions.
  EXPECT_EQ(client(hex("FF FA 28 03 07 01 02 03 FF F0")), "FF FA 28 03 07 02 FF F0");
  EXPECT_EQ(n_.state(), State::Negotiating);
  EXPECT_EQ(client(hex("FF FA 28 03 04 02 FF F0")), "");
  EXPECT_EQ(n_.state(), State::Ready);
  EXPECT_TRUE(n_.functions().responses);
  EXPECT_FALSE(n_.functions().bindImage);
}

struct RejectCase {
  const char* name;
  std::vector<uint8_t> request;
  const char* reason;
};

// NegotiationTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class RejectTest : public NegotiationTest, public testing::WithParamInterface<RejectCase> {};

TEST_P(RejectTest, RejectsThenFallsBackToClassicOnWont) {
  std::string taken;
  // Needed for the LuInUse case, which asks for this LU.
  ASSERT_EQ(pool_.claim("LUTEST02", taken), LuPool::Claim::Granted);  // someone else's
  client(hex("FF FB 28"));
  // 02 06 05 is a device type rejection, followed by its reason code. A rejection does not end the
  // session: the client may still try something else.
  EXPECT_EQ(client(concat({hex("FF FA 28 02 07"), GetParam().request, hex("FF F0")})),
            std::string("FF FA 28 02 06 05 ") + GetParam().reason + " FF F0");
  EXPECT_EQ(n_.state(), State::Negotiating);
  EXPECT_FALSE(n_.failure().empty());
  // As s3270 does: WONT TN3270E, then classic TN3270.
  EXPECT_EQ(client(hex("FF FC 28")), "FF FE 28 FF FD 18");
  EXPECT_EQ(n_.mode(), Mode::Classic);
}

// The reasons are 01 for an LU in use, 02 for an associate request (the 00 after the type), 03 for
// an unknown LU and 04 for a device type that is not served.
INSTANTIATE_TEST_SUITE_P(
    Reasons, RejectTest,
    testing::Values(
        RejectCase{"Printer", ascii("IBM-3287-1"), "04"},
        RejectCase{"NotA3270", ascii("VT100"), "04"},
        RejectCase{"LuInUse", concat({ascii("IBM-3278-2"), hex("01"), ascii("LUTEST02")}), "01"},
        RejectCase{"LuUnknown", concat({ascii("IBM-3278-2"), hex("01"), ascii("NOSUCH")}), "03"},
        RejectCase{"Associate", concat({ascii("IBM-3278-2"), hex("00"), ascii("LUTEST01")}), "02"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(NegotiationTest, ClassicAsObservedWithS3270) {
  EXPECT_EQ(client(hex("FF FC 28")), "FF FD 18");
  EXPECT_EQ(client(hex("FF FB 18")), "FF FA 18 01 FF F0");
  // Classic has no CONNECT, so the LU is asked for after an @ in the terminal type, in either
  // case. The server then opens end of record (19) and binary (00) in both directions.
  EXPECT_EQ(client(concat({hex("FF FA 18 00"), ascii("IBM-3279-2-E@lutest02"), hex("FF F0")})),
            "FF FD 19 FF FB 19 FF FD 00 FF FB 00");
  // Three of the four answers are in; only DO BINARY is missing, so the session must not be ready
  // yet.
  EXPECT_EQ(client(hex("FF FB 19 FF FD 19 FF FB 00")), "");
  EXPECT_EQ(n_.state(), State::Negotiating);
  EXPECT_EQ(client(hex("FF FD 00")), "");
  EXPECT_EQ(n_.state(), State::Ready);
  EXPECT_EQ(n_.mode(), Mode::Classic);
  EXPECT_EQ(n_.luName(), "LUTEST02");
  EXPECT_TRUE(n_.terminal().extended);
}

TEST_F(NegotiationTest, ClassicFailsWhenAnOptionIsRefused) {
  client(hex("FF FC 28"));
  EXPECT_EQ(client(hex("FF FC 18")), "");
  EXPECT_EQ(n_.state(), State::Failed);
  EXPECT_NE(n_.failure().find("TERMINAL-TYPE"), std::string::npos);
}

// The LU is claimed when the terminal type arrives, before binary is settled. n_ still exists when
// the claim is made, so the grant shows that failing gives the LU back without waiting for
// destruction.
TEST_F(NegotiationTest, ClassicFailsWithoutBinaryAndFreesTheLu) {
  client(hex("FF FC 28 FF FB 18"));
  client(concat({hex("FF FA 18 00"), ascii("IBM-3278-2"), hex("FF F0")}));
  client(hex("FF FC 00"));
  EXPECT_EQ(n_.state(), State::Failed);
  std::string lu;
  EXPECT_EQ(pool_.claim("LUTEST01", lu), LuPool::Claim::Granted);
}

TEST_F(NegotiationTest, ClassicRefusesATypeItDoesNotServe) {
  client(hex("FF FC 28 FF FB 18"));
  client(concat({hex("FF FA 18 00"), ascii("DEC-VT100"), hex("FF F0")}));
  EXPECT_EQ(n_.state(), State::Failed);
}

// Answering only when an option would change state keeps two sides from acknowledging each other
// for ever.
TEST_F(NegotiationTest, OtherOptionsAreRefusedOnceAndNeverLoop) {
  EXPECT_EQ(client(hex("FF FD 01")), "FF FC 01");   // DO ECHO -> WONT
  EXPECT_EQ(client(hex("FF FB 1F")), "FF FE 1F");   // WILL NAWS -> DONT
  EXPECT_EQ(client(hex("FF FE 01 FF FC 1F")), "");  // already off: no answer
  EXPECT_EQ(client(hex("FF FB 2E")), "FF FE 2E");   // START_TLS is not offered
  EXPECT_EQ(client(hex("FF FD 06")), "FF FB 06");   // DO TIMING-MARK -> WILL, as a mark
  EXPECT_EQ(client(hex("FF FB 28 FF FB 28")), "FF FA 28 08 02 FF F0");  // the second is old news
}

TEST_F(NegotiationTest, FunctionsBeforeADeviceAreRefused) {
  client(hex("FF FB 28"));
  // The answer is a device type rejection with reason 07, unsupported request, and the client can
  // still send its device type afterwards.
  EXPECT_EQ(client(hex("FF FA 28 03 07 02 FF F0")), "FF FA 28 02 06 05 07 FF F0");
  EXPECT_EQ(n_.state(), State::Negotiating);
}

// The client keeps asking for a printer function and never takes up the counter-proposal. The
// server must give up within 20 rounds, or such a client could hold its session and LU without
// end.
TEST_F(NegotiationTest, FunctionsThatNeverConvergeEndTheSession) {
  client(hex("FF FB 28"));
  client(concat({hex("FF FA 28 02 07"), ascii("IBM-3278-2"), hex("FF F0")}));
  for (int i = 0; i < 20 && n_.state() == State::Negotiating; ++i)
    client(hex("FF FA 28 03 07 01 FF F0"));
  EXPECT_EQ(n_.state(), State::Failed);
}

TEST_F(NegotiationTest, ALuReturnsToThePoolWithTheSession) {
  std::string lu;
  {
    // The inner block sets the lifetime: the LU is in use while the second negotiation lives and
    // free once its destructor has run.
    ServerNegotiation other(pool_);
    std::vector<uint8_t> out;
    std::vector<tn3270::telnet::Event> events;
    tn3270::telnet::Parser p;
    p.feed(concat({hex("FF FB 28 FF FA 28 02 07"), ascii("IBM-3278-2"), hex("01"),
                   ascii("LUTEST01"), hex("FF F0")}),
           events);
    // The client's bytes are already parsed, but begin() must still run before the first event is
    // handled.
    other.begin(out);
    for (const auto& e : events) other.handle(e, out);
    EXPECT_EQ(other.luName(), "LUTEST01");
    EXPECT_EQ(pool_.claim("LUTEST01", lu), LuPool::Claim::InUse);
  }
  EXPECT_EQ(pool_.claim("LUTEST01", lu), LuPool::Claim::Granted);
}

}  // namespace
}  // namespace demohost
