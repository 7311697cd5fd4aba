/*
 * Plays the client's side of the telnet START_TLS option, 2E, against StartTlsOffer and checks
 * each answer and state. begin() sends DO; the client's bytes then pass through a telnet parser,
 * whose events handle() takes one by one. The offer answers WILL with its own FOLLOWS and becomes
 * Due once it has seen both WILL and the client's FOLLOWS, in either order.
 */
#include "demohost/start_tls_offer.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace demohost {
namespace {

using tn3270::test::hex;
using tn3270::test::toHex;
using State = StartTlsOffer::State;

// The client's bytes in turns; after each, what the host answered and where the offer stands.
struct Turn {
  const char* client;
  const char* host;
  State state;
};

struct OfferCase {
  const char* name;
  std::vector<Turn> turns;
};

class StartTlsOfferTest : public testing::TestWithParam<OfferCase> {};

TEST_P(StartTlsOfferTest, FollowsTheExchange) {
  // One offer and one parser live through all turns of a case, so what an earlier turn settled
  // carries over.
  StartTlsOffer offer;
  std::vector<uint8_t> out;
  offer.begin(out);
  EXPECT_EQ(toHex(out), "FF FD 2E");
  tn3270::telnet::Parser parser;
  parser.setRecordMode(false);
  for (const Turn& t : GetParam().turns) {
    std::vector<tn3270::telnet::Event> events;
    parser.feed(hex(t.client), events);
    // Emptied for each turn, so a turn is compared with its own answer only. The second turn of
    // FollowsAfterOurs expects nothing, as the host's FOLLOWS has already gone out.
    out.clear();
    for (const auto& e : events) offer.handle(e, out);
    EXPECT_EQ(toHex(out), t.host) << t.client;
    EXPECT_EQ(offer.state(), t.state) << t.client;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clients, StartTlsOfferTest,
    testing::Values(
        // As x3270 and talvor do: WILL and FOLLOWS at once.
        OfferCase{"WillAndFollowsTogether",
                  {{"FF FB 2E FF FA 2E 01 FF F0", "FF FA 2E 01 FF F0", State::Due}}},
        OfferCase{"FollowsAfterOurs",
                  {{"FF FB 2E", "FF FA 2E 01 FF F0", State::Agreed},
                   {"FF FA 2E 01 FF F0", "", State::Due}}},
        OfferCase{"Refused", {{"FF FC 2E", "", State::Declined}}},
        OfferCase{"SomethingElseFirst", {{"FF FB 18", "", State::Declined}}},
        OfferCase{"FollowsWithoutWillIsNotEnough",
                  {{"FF FA 2E 01 FF F0", "", State::Offered},
                   {"FF FB 2E", "FF FA 2E 01 FF F0", State::Due}}}),
    [](const testing::TestParamInfo<OfferCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace demohost
