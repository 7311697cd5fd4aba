#include "tn3270/option_state.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tn3270/telnet_codes.h"

namespace tn3270::telnet {
namespace {

using test::toHex;

// One option (BINARY) in one of its states, then one verb from the peer.
enum class Start { Off, On, Asked };

struct ReceiveCase {
  const char* name;
  OptionSide side;
  Start start;
  uint8_t verb;
  bool accept;
  const char* answer;
  OptionChange change;
  bool onAfter;
};

class OptionStateReceive : public testing::TestWithParam<ReceiveCase> {};

TEST_P(OptionStateReceive, AnswersOnlyChanges) {
  const ReceiveCase& c = GetParam();
  OptionState s;
  std::vector<uint8_t> setup;
  if (c.start == Start::Asked) s.ask(c.side, kOptBinary, setup);
  if (c.start == Start::On) {
    s.receive(c.side == OptionSide::Local ? kDo : kWill, kOptBinary, true, setup);
  }
  std::vector<uint8_t> out;
  EXPECT_EQ(s.receive(c.verb, kOptBinary, c.accept, out), c.change);
  EXPECT_EQ(toHex(out), c.answer);
  EXPECT_EQ(s.on(c.side, kOptBinary), c.onAfter);
}

constexpr auto L = OptionSide::Local;
constexpr auto P = OptionSide::Peer;

INSTANTIATE_TEST_SUITE_P(Rfc1143, OptionStateReceive,
                         testing::Values(ReceiveCase{"DoAccepted", L, Start::Off, kDo, true,
                                                     "FF FB 00", OptionChange::Enabled, true},
                                         ReceiveCase{"DoRefused", L, Start::Off, kDo, false,
                                                     "FF FC 00", OptionChange::None, false},
                                         ReceiveCase{"DoWhenOnIsSilent", L, Start::On, kDo, true,
                                                     "", OptionChange::None, true},
                                         ReceiveCase{"DoAnswersOurWill", L, Start::Asked, kDo,
                                                     false, "", OptionChange::Enabled, true},
                                         ReceiveCase{"DontWhenOn", L, Start::On, kDont, true,
                                                     "FF FC 00", OptionChange::Disabled, false},
                                         ReceiveCase{"DontDeclinesOurWill", L, Start::Asked, kDont,
                                                     true, "", OptionChange::Declined, false},
                                         ReceiveCase{"DontWhenOffIsSilent", L, Start::Off, kDont,
                                                     true, "", OptionChange::None, false},
                                         ReceiveCase{"WillAccepted", P, Start::Off, kWill, true,
                                                     "FF FD 00", OptionChange::Enabled, true},
                                         ReceiveCase{"WillRefused", P, Start::Off, kWill, false,
                                                     "FF FE 00", OptionChange::None, false},
                                         ReceiveCase{"WillAnswersOurDo", P, Start::Asked, kWill,
                                                     false, "", OptionChange::Enabled, true},
                                         ReceiveCase{"WontWhenOn", P, Start::On, kWont, true,
                                                     "FF FE 00", OptionChange::Disabled, false},
                                         ReceiveCase{"WontDeclinesOurDo", P, Start::Asked, kWont,
                                                     true, "", OptionChange::Declined, false}),
                         [](const testing::TestParamInfo<ReceiveCase>& c) {
                           return std::string(c.param.name);
                         });

TEST(OptionState, AsksOnceAndTurnsOffOnlyWhatIsOn) {
  OptionState s;
  std::vector<uint8_t> out;
  s.ask(OptionSide::Peer, kOptEor, out);
  s.ask(OptionSide::Peer, kOptEor, out);  // already asked: not again
  EXPECT_EQ(toHex(out), "FF FD 19");
  out.clear();
  s.turnOff(OptionSide::Local, kOptEor, out);  // our side was never on
  EXPECT_EQ(toHex(out), "");
  s.receive(kDo, kOptEor, true, out);
  out.clear();
  s.turnOff(OptionSide::Local, kOptEor, out);
  EXPECT_EQ(toHex(out), "FF FC 19");
  EXPECT_FALSE(s.on(OptionSide::Local, kOptEor));
  EXPECT_FALSE(s.on(OptionSide::Peer, kOptEor));  // the sides are apart
}

}  // namespace
}  // namespace tn3270::telnet
