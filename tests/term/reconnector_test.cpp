#include "term/reconnector.h"

#include <gtest/gtest.h>

#include "tests/term/fake_session.h"

namespace term {
namespace {

using tn3270::ConnectionState;

constexpr int64_t kDelay = ReconnectPlan::kDelayMs;

tn3270::Oia connected() {
  tn3270::Oia oia;
  oia.connection = ConnectionState::Tn3270eLuLu;
  return oia;
}
tn3270::Oia ended(const char* why) {
  tn3270::Oia oia;
  oia.disconnectReason = why;
  return oia;
}

TEST(ReconnectPlan, TriesAfterEachDelayUpToItsTriesThenOnlyTheKey) {
  ReconnectPlan plan(true);
  EXPECT_FALSE(plan.pending());
  plan.lost(1000);
  EXPECT_FALSE(plan.due(1000 + kDelay - 1));
  EXPECT_EQ(plan.msUntilDue(1000), kDelay);
  EXPECT_TRUE(plan.due(1000 + kDelay));
  EXPECT_EQ(plan.msUntilDue(1000 + 2 * kDelay), 0);
  int64_t now = 1000 + kDelay;
  for (int i = 1; i < ReconnectPlan::kTries; ++i) {
    EXPECT_EQ(plan.tryNumber(), i);
    plan.failed(now);
    now += kDelay;
    ASSERT_TRUE(plan.due(now)) << "try " << i + 1;
  }
  plan.failed(now);
  EXPECT_FALSE(plan.pending());
  EXPECT_FALSE(plan.due(now + 10 * kDelay));
  EXPECT_EQ(plan.msUntilDue(now), -1);
  // A loss after a connection made again starts the count afresh.
  plan.connected();
  plan.lost(now);
  EXPECT_EQ(plan.tryNumber(), 1);
}

TEST(ReconnectPlan, WithoutTheOptionNothingIsPlanned) {
  ReconnectPlan plan(false);
  plan.lost(0);
  plan.failed(0);
  EXPECT_FALSE(plan.pending());
  EXPECT_FALSE(plan.due(100 * kDelay));
}

TEST(Reconnector, SaysWhyTheConnectionEndedAndWhatComesNext) {
  struct Case {
    const char* name;
    bool automatic;
    bool onPurpose;
    const char* expected;
  } cases[] = {
      {"the key", false, false, "the host closed the connection (^a o opens it again)"},
      {"planned", true, false, "the host closed the connection (retry 1/12 in 5 s, ^a o now)"},
      {"closed on purpose", true, true, "the host closed the connection (^a o opens it again)"},
  };
  for (const Case& c : cases) {
    FakeTermSession port;
    port.fake->onPurpose = c.onPurpose;
    Reconnector again(port.term, c.automatic, "^a o");
    EXPECT_EQ(again.observe(connected(), 0), std::nullopt) << c.name;
    EXPECT_EQ(again.observe(ended("the host closed the connection"), 0), c.expected) << c.name;
    // Said once, when it ends.
    EXPECT_EQ(again.observe(ended("the host closed the connection"), 1), std::nullopt) << c.name;
    EXPECT_EQ(again.due(kDelay), c.automatic && !c.onPurpose) << c.name;
  }
}

TEST(Reconnector, OpensAgainOnlyAfterAnEndAndSaysHowItWent) {
  FakeTermSession port;
  Reconnector again(port.term, true, "^a o");
  std::string message;
  again.observe(connected(), 0);
  EXPECT_FALSE(again.attempt(0, &message));
  EXPECT_EQ(message, "the session is open: nothing to open again");
  EXPECT_EQ(port.reopens, 0);

  again.observe(ended("the host closed the connection"), 0);
  port.reopenRefusal = "connection refused";
  EXPECT_FALSE(again.attempt(kDelay, &message));
  EXPECT_EQ(message, "cannot reopen: connection refused (retry 2/12 in 5 s, ^a o now)");
  for (int i = 2; i <= ReconnectPlan::kTries; ++i) again.attempt(i * kDelay, &message);
  EXPECT_EQ(message, "cannot reopen: connection refused; 12 tries made (^a o opens it again)");
  EXPECT_FALSE(again.due(100 * kDelay));

  port.reopenRefusal.clear();
  EXPECT_TRUE(again.attempt(100 * kDelay, &message));
  EXPECT_EQ(message, "the session is open again");
  EXPECT_EQ(port.reopens, ReconnectPlan::kTries + 1);
}

TEST(Reconnector, AConnectionMadeAgainElsewhereEndsThePlan) {
  FakeTermSession port;
  Reconnector again(port.term, true, "^a o");
  again.observe(connected(), 0);
  again.observe(ended("the host closed the connection"), 0);
  again.observe(connected(), 1);
  EXPECT_FALSE(again.due(kDelay));
  EXPECT_EQ(port.reopens, 0);
}

}  // namespace
}  // namespace term
