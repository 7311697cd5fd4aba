#include "demohost/start_tls_refusal.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace demohost {
namespace {

using tn3270::test::hex;

struct Case {
  const char* fromHost;
  const char* toClient;
  const char* toHost;
  size_t refused;
};

const Case kCases[] = {
    // The offer alone, and before the rest of the negotiation.
    {"FFFD2E", "", "FFFC2E", 1},
    {"FFFD2E FFFD28", "FFFD28", "FFFC2E", 1},
    // Other options, other verbs and doubled IACs pass.
    {"FFFB2E FFFE2E FFFD19", "FFFB2E FFFE2E FFFD19", "", 0},
    {"F5C3 FFFF FD2E FFEF", "F5C3 FFFF FD2E FFEF", "", 0},
    // Inside a subnegotiation the bytes are data, an IAC IAC included.
    {"FFFA28 FFFF FD2E FFF0 FFFD2E", "FFFA28 FFFF FD2E FFF0", "FFFC2E", 1},
};

TEST(StartTlsRefusal, TakesOutTheOfferHoweverTheBytesAreCut) {
  for (const Case& c : kCases) {
    std::vector<uint8_t> in = hex(c.fromHost);
    for (size_t cut = 1; cut <= in.size(); ++cut) {
      StartTlsRefusal refusal;
      std::vector<uint8_t> toClient, toHost;
      size_t refused = 0;
      for (size_t i = 0; i < in.size(); i += cut)
        refused += refusal.filter(std::span(in).subspan(i, std::min(cut, in.size() - i)), toClient,
                                  toHost);
      EXPECT_EQ(toClient, hex(c.toClient)) << c.fromHost << " cut every " << cut;
      EXPECT_EQ(toHost, hex(c.toHost)) << c.fromHost << " cut every " << cut;
      EXPECT_EQ(refused, c.refused) << c.fromHost;
    }
  }
}

}  // namespace
}  // namespace demohost
