// START_TLS as the negotiator takes it on a plain connection, the host's bytes tokenized as
// the connection does before 3270 mode: under starttls=require nothing but the START_TLS
// exchange is answered, and a host that does anything else ends the connection; under
// starttls=yes a host that offers START_TLS and goes on without it is let go on, marked.
#include "tn3270/negotiator.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tn3270/telnet_parser.h"

namespace tn3270 {
namespace {

using test::hex;
using test::toHex;

constexpr const char* kNotStarted =
    "TLS was required (starttls=require) and not started: the host ";
// What the client answers to DO START_TLS: WILL, then FOLLOWS at once.
constexpr const char* kTaken = "FF FB 2E FF FA 2E 01 FF F0";
constexpr const char* kClassic[] = {"FF FD 18", "FF FA 18 01 FF F0",
                                    "FF FD 19 FF FB 19 FF FD 00 FF FB 00"};

struct Case {
  const char* name;
  StartTls policy;
  bool overTls;
  std::vector<const char*> host;  // what the host sends, one piece after the other
  const char* answers;            // all the client answered; nullptr: not looked at
  std::string failure;            // empty: the connection goes on
  bool tlsDue;
  bool abandoned;
};

std::vector<const char*> offerThen(std::vector<const char*> rest) {
  rest.insert(rest.begin(), "FF FD 2E");
  return rest;
}
std::vector<const char*> classic(std::vector<const char*> before) {
  before.insert(before.end(), std::begin(kClassic), std::end(kClassic));
  return before;
}

class StartTlsPolicy : public testing::TestWithParam<Case> {};

TEST_P(StartTlsPolicy, TakesOnlyWhatThePolicyAllows) {
  const Case& c = GetParam();
  NegotiatorConfig config;
  config.terminalType = "IBM-3279-2-E";
  config.deviceType = "IBM-3278-2-E";
  config.startTls = c.policy;
  config.tls = c.overTls;
  Negotiator n(config);
  telnet::Parser parser;
  parser.setRecordMode(false);
  std::vector<uint8_t> out;
  for (const char* piece : c.host) {
    std::vector<telnet::Event> events;
    parser.feed(hex(piece), events);
    for (const telnet::Event& e : events) {
      if (e.kind == telnet::Event::Kind::Negotiation) n.onNegotiation(e.command, e.option, out);
      if (e.kind == telnet::Event::Kind::Subnegotiation) n.onSubnegotiation(e.option, e.data, out);
      if (e.kind == telnet::Event::Kind::Text) n.onText();
    }
  }
  if (c.answers != nullptr) {
    EXPECT_EQ(toHex(out), c.answers);
  }
  EXPECT_EQ(n.failure(), c.failure);
  EXPECT_EQ(n.tlsDue(), c.tlsDue);
  EXPECT_EQ(n.tlsAbandoned(), c.abandoned);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, StartTlsPolicy,
    testing::Values(
        Case{"RequiredAndFollowed", StartTls::Require, false, offerThen({"FF FA 2E 01 FF F0"}),
             kTaken, "", true, false},
        Case{"RequiredAndOfferedTwice", StartTls::Require, false,
             offerThen({"FF FD 2E", "FF FA 2E 01 FF F0"}), kTaken, "", true, false},
        Case{"RequiredNotOffered",
             StartTls::Require,
             false,
             {"FF FD 18"},
             "",
             std::string(kNotStarted) + "did not offer START_TLS",
             false,
             false},
        // Nothing is answered once the connection is to end, not even a later offer.
        Case{"RequiredOfferedTooLate",
             StartTls::Require,
             false,
             {"FF FD 18 FF FD 2E"},
             "",
             std::string(kNotStarted) + "did not offer START_TLS",
             false,
             false},
        Case{"RequiredAndWithdrawn", StartTls::Require, false, offerThen({"FF FE 2E"}), kTaken,
             std::string(kNotStarted) + "withdrew its offer (DONT START_TLS)", false, false},
        Case{"RequiredAndIgnored", StartTls::Require, false, offerThen({"FF FD 18"}), kTaken,
             std::string(kNotStarted) + "went on with DO TERMINAL-TYPE", false, false},
        Case{"RequiredAndATimingMark", StartTls::Require, false, offerThen({"FF FD 06"}), kTaken,
             std::string(kNotStarted) + "went on with DO TIMING-MARK", false, false},
        Case{"RequiredAndAnUnknownOption", StartTls::Require, false, offerThen({"FF FB 99"}),
             kTaken, std::string(kNotStarted) + "went on with WILL option 153", false, false},
        Case{"RequiredAndASubnegotiation", StartTls::Require, false,
             offerThen({"FF FA 18 01 FF F0"}), kTaken,
             std::string(kNotStarted) + "went on with SB TERMINAL-TYPE", false, false},
        Case{"RequiredAndText", StartTls::Require, false, offerThen({"48 49"}), kTaken,
             std::string(kNotStarted) + "went on with NVT text", false, false},
        Case{"RequiredAndFollowsUnasked",
             StartTls::Require,
             false,
             {"FF FA 2E 01 FF F0"},
             "",
             std::string(kNotStarted) + "did not offer START_TLS",
             false,
             false},
        // Inside TLS negotiation runs as ever, and a second offer is refused.
        Case{"RequiredInsideTls",
             StartTls::Require,
             true,
             {"FF FD 2E", "FF FD 18", "FF FD 06"},
             "FF FC 2E FF FB 18 FF FC 06",
             "",
             false,
             false},
        Case{"AcceptedAndFollowed", StartTls::Accept, false, offerThen({"FF FA 2E 01 FF F0"}),
             kTaken, "", true, false},
        Case{"AcceptedAndWithdrawn", StartTls::Accept, false, offerThen({"FF FE 2E"}),
             "FF FB 2E FF FA 2E 01 FF F0 FF FC 2E", "", false, true},
        Case{"AcceptedAndIgnoredInto3270", StartTls::Accept, false, classic({"FF FD 2E"}), nullptr,
             "", false, true},
        // A host may still say FOLLOWS while it negotiates the rest.
        Case{"AcceptedAndStillNegotiating", StartTls::Accept, false, offerThen({"FF FD 18"}),
             "FF FB 2E FF FA 2E 01 FF F0 FF FB 18", "", false, false},
        Case{"AcceptedNotOffered", StartTls::Accept, false, classic({}), nullptr, "", false, false},
        Case{"RefusedOffer", StartTls::Refuse, false, classic({"FF FD 2E"}), nullptr, "", false,
             false}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tn3270
