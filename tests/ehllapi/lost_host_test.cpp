// Hosts that close the connection before the session is usable: CONNECT_PS fails with 9 and
// says why, and no PS is left host-connected.
#include <functional>

#include <gtest/gtest.h>

#include "tests/ehllapi/scripted_host.h"
#include "tests/ehllapi/session_test.h"

namespace ehllapi {
namespace {

using testing_support::FakeHost;
using testing_support::ScriptedHost;
using testing_support::SessionFixture;

struct LostCase {
  const char* name;
  std::function<void(FakeHost&)> script;
};

void PrintTo(const LostCase& lost, std::ostream* os) {
  *os << lost.name;
}

class LostHostTest : public SessionFixture, public testing::WithParamInterface<LostCase> {};

TEST_P(LostHostTest, ConnectAnswersNineWithTheReason) {
  ScriptedHost host(GetParam().script);
  ASSERT_FALSE(host.address.empty());
  useTable("A GONE tn3270://" + host.address + "\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(c.call(1, "A").rc, 9);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("HLLAPERR: session A: the connection ended before the host's first "
                        "screen: the host closed the connection"),
            std::string::npos)
      << errors;
  // No PS is host-connected: the functions that need one answer 1.
  EXPECT_EQ(c.call(5, " ").rc, 1);
  EXPECT_EQ(c.call(4, " ").rc, 1);
  EXPECT_EQ(c.call(3, "@E").rc, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LostHostTest,
    testing::Values(LostCase{"AtOnce", [](FakeHost& host) { host.closeNow(); }},
                    LostCase{"AfterNegotiating",
                             [](FakeHost& host) {
                               testing_support::negotiateClassic(host);
                               host.closeNow();
                             }},
                    LostCase{"AfterAnUnformattedWriteWithoutRestore",
                             [](FakeHost& host) {
                               testing_support::negotiateClassic(host);
                               host.send("F5 40 FF EF");  // no keyboard restore
                               host.closeNow();
                             }}),
    [](const testing::TestParamInfo<LostCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ehllapi
