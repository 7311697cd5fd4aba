// The sharing rules of one session, without a socket: who may connect, RESERVE, the take-over
// and its hand-back, the key and close intercepts, and what the region and the listing show.
#include "agent/session_state.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace agent {
namespace {

const Party kProgram{1, 100, "talvor", Role::Program, Sharing::WriteSuper, "", false};
const Party kOther{2, 200, "rexx", Role::Program, Sharing::SuperWrite, "", false};
const Party kTerminal{3, 300, "talvor-term", Role::Terminal, Sharing::WriteSuper, "", false};
const Party kSecondTerminal{4, 400, "talvor-term", Role::Terminal, Sharing::WriteSuper, "", false};
const Party kWatcher{5, 500, "talvor-term", Role::Terminal, Sharing::WriteSuper, "", true};

TEST(SessionState, WhoMayConnect) {
  const Party monitor{9, 900, "monitor", Role::Program, Sharing::SuperWrite, "", false};
  const Party keyed{9, 900, "monitor", Role::Program, Sharing::SuperWrite, "SECRET12", false};
  const Party terminal{9, 900, "talvor-term", Role::Terminal, Sharing::WriteSuper, "", false};
  struct Case {
    const char* name;
    Party caller;
    std::vector<Party> others;
    const char* refusal;  // nullptr: it may
  };
  const Case cases[] = {
      {"alone", kProgram, {}, nullptr},
      {"a second ordinary program",
       kProgram,
       {kProgram},
       "session A is held by talvor[100] WRITE_SUPER"},
      {"a monitor beside an ordinary program", monitor, {kProgram}, nullptr},
      {"a monitor with a key the others do not give",
       keyed,
       {kOther},
       "session A is held by rexx[200] SUPER_WRITE"},
      {"terminals are no party", kProgram, {kTerminal, kSecondTerminal}, nullptr},
      {"a terminal joins whatever the programs hold", terminal, {kProgram}, nullptr},
  };
  for (const Case& c : cases) {
    const Attach request{'A', "A X demo:", "", c.caller.sharing, c.caller.key, false};
    const std::optional<Answer> refused = SessionState::connectRefusal(c.caller, request, c.others);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refused.has_value()) << c.name;
    } else {
      ASSERT_TRUE(refused.has_value()) << c.name;
      EXPECT_EQ(refused->status, Status::Refused) << c.name;
      EXPECT_EQ(refused->reason, c.refusal) << c.name;
    }
  }
}

// One step of a case: a client's request and the answer it gets. Input answers what
// inputHeld says (Ok when it may type); Leave is a client's detaching or going.
struct Input {};
struct Leave {};
using Action = std::variant<Claim, TakeOver, InterceptKeys, PostIntercept, Input, Leave>;
struct Step {
  const Party* who;
  Action action;
  Status status;
  const char* reason = "";
};

Answer apply(SessionState& state, const Party& who, const Action& action) {
  struct Apply {
    SessionState& state;
    const Party& who;
    Answer operator()(const Claim& m) { return state.claim(who, m); }
    Answer operator()(const TakeOver& m) { return state.takeOver(who, m.held); }
    Answer operator()(const InterceptKeys& m) { return state.interceptKeys(who, m); }
    Answer operator()(const PostIntercept& m) { return state.postIntercept(who, m.accepted); }
    Answer operator()(const Input&) { return state.inputHeld(who).value_or(Answer{}); }
    Answer operator()(const Leave&) {
      state.release(who.id);
      return Answer{};
    }
  };
  return std::visit(Apply{state, who}, action);
}

TEST(SessionState, ClaimsTakeOverAndHandBack) {
  const Claim reserve{ClaimKind::Reserve, true}, release{ClaimKind::Reserve, false};
  const Claim interceptOff{ClaimKind::KeyIntercept, false};
  const TakeOver take{true}, handBack{false};
  const InterceptKeys intercept{true, kMinKeyQueueBytes};
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"RESERVE holds the terminals' input, not the programs'",
       {{&kProgram, reserve, Status::Ok},
        {&kTerminal, Input{}, Status::Reserved, "talvor[100] holds RESERVE on session A"},
        {&kOther, Input{}, Status::Ok},
        {&kProgram, Input{}, Status::Ok},
        {&kProgram, release, Status::Ok},
        {&kTerminal, Input{}, Status::Ok}}},
      {"one program holds RESERVE",
       {{&kProgram, reserve, Status::Ok},
        {&kOther, reserve, Status::Busy, "another program holds it"},
        {&kOther, release, Status::Ok},
        {&kTerminal, Input{}, Status::Reserved},
        {&kProgram, reserve, Status::Ok}}},
      {"a take-over ends RESERVE and holds everyone else until the hand-back",
       {{&kProgram, reserve, Status::Ok},
        {&kTerminal, take, Status::Ok},
        {&kTerminal, Input{}, Status::Ok},
        {&kProgram, Input{}, Status::TakenOver,
         "session A is taken over by a person at talvor-term[300]"},
        {&kSecondTerminal, Input{}, Status::TakenOver},
        {&kProgram, reserve, Status::Busy,
         "a person has taken the session over at talvor-term[300]"},
        {&kSecondTerminal, take, Status::Busy, "session A is taken over at talvor-term[300]"},
        {&kSecondTerminal, handBack, Status::Ok},
        {&kProgram, Input{}, Status::TakenOver},
        {&kTerminal, handBack, Status::Ok},
        {&kProgram, Input{}, Status::Ok},
        {&kProgram, reserve, Status::Ok}}},
      {"only a terminal attached to write takes over",
       {{&kProgram, take, Status::BadRequest,
         "only a terminal attached to write takes a session over"},
        {&kWatcher, take, Status::BadRequest},
        {&kProgram, Input{}, Status::Ok}}},
      {"one program intercepts the keys",
       {{&kProgram, Claim{ClaimKind::KeyIntercept, true}, Status::BadRequest,
         "a key intercept starts with InterceptKeys"},
        {&kProgram, InterceptKeys{true, 10}, Status::BadRequest,
         "a key queue needs 32 bytes at least, not 10"},
        {&kProgram, intercept, Status::Ok},
        {&kOther, intercept, Status::Busy, "talvor[100] intercepts the keys"},
        {&kOther, PostIntercept{false}, Status::BadRequest, "this program intercepts no keys"},
        {&kProgram, PostIntercept{false}, Status::Ok},
        {&kOther, interceptOff, Status::Ok},
        {&kOther, intercept, Status::Busy},
        {&kProgram, interceptOff, Status::Ok},
        {&kOther, intercept, Status::Ok}}},
      {"intercepting the keys ends the program's own RESERVE, not another's",
       {{&kProgram, reserve, Status::Ok},
        {&kProgram, intercept, Status::Ok},
        {&kTerminal, Input{}, Status::Ok},
        {&kOther, reserve, Status::Ok},
        {&kProgram, intercept, Status::Ok},
        {&kTerminal, Input{}, Status::Reserved}}},
      {"a client's leaving ends what it held",
       {{&kProgram, reserve, Status::Ok},
        {&kOther, intercept, Status::Ok},
        {&kProgram, Leave{}, Status::Ok},
        {&kTerminal, Input{}, Status::Ok},
        {&kOther, Leave{}, Status::Ok},
        {&kProgram, intercept, Status::Ok},
        {&kTerminal, take, Status::Ok},
        {&kTerminal, Leave{}, Status::Ok},
        {&kOther, Input{}, Status::Ok},
        {&kSecondTerminal, take, Status::Ok}}},
  };
  for (const Case& c : cases) {
    SessionState state('A');
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      const Answer got = apply(state, *step.who, step.action);
      EXPECT_EQ(got.status, step.status) << c.name << ", step " << i + 1 << ": " << got.reason;
      if (*step.reason != '\0') {
        EXPECT_EQ(got.reason, step.reason) << c.name << ", step " << i + 1;
      }
    }
  }
}

TEST(SessionState, TheTerminalsKeysGoToTheInterceptingProgram) {
  SessionState state('A');
  const Message enter = Press{tn3270::Key::Enter}, tab = Press{tn3270::Key::Tab};
  EXPECT_FALSE(state.divertKey(kTerminal, enter)) << "nobody intercepts";
  ASSERT_EQ(state.interceptKeys(kProgram, InterceptKeys{false, kMinKeyQueueBytes}).status,
            Status::Ok);
  EXPECT_FALSE(state.divertKey(kTerminal, tab)) << "an AID-only intercept leaves Tab to the host";
  EXPECT_FALSE(state.divertKey(kOther, enter)) << "a program's keys reach the host";
  EXPECT_TRUE(state.divertKey(kTerminal, enter));
  EXPECT_EQ(state.nextKey(kOther).result, KeyResult::NotIntercepting);
  const InterceptedKey got = state.nextKey(kProgram);
  EXPECT_EQ(got.result, KeyResult::Key);
  EXPECT_EQ(got.key, tn3270::Key::Enter);
  EXPECT_EQ(state.nextKey(kProgram).result, KeyResult::Empty);
  ASSERT_EQ(state.takeOver(kTerminal, true).status, Status::Ok);
  EXPECT_FALSE(state.divertKey(kTerminal, enter)) << "the person who took over types to the host";
  ASSERT_EQ(state.takeOver(kTerminal, false).status, Status::Ok);
  state.release(kProgram.id);
  EXPECT_FALSE(state.divertKey(kTerminal, enter)) << "the intercept ended with its program";
  EXPECT_EQ(state.nextKey(kProgram).result, KeyResult::NotIntercepting);
}

TEST(SessionState, AClosePassesOnlyWhileNoProgramWatchesIt) {
  SessionState state('A');
  EXPECT_EQ(state.closeHeld(kTerminal), "");
  state.watchClose(kOther, true);
  state.watchClose(kProgram, true);
  EXPECT_EQ(state.closeHeld(kProgram), "") << "only a person's close is held";
  EXPECT_EQ(state.closeHeld(kTerminal), "talvor[100], rexx[200] intercept the close");
  state.watchClose(kOther, false);
  EXPECT_EQ(state.closeHeld(kTerminal), "talvor[100] intercepts the close");
  EXPECT_EQ(state.holders(0).closeRequests, 2u);
  state.release(kProgram.id);
  EXPECT_EQ(state.closeHeld(kTerminal), "");
  EXPECT_EQ(state.holders(0).closeRequests, 2u);
}

TEST(SessionState, TheRegionAndTheListingShowWhoHoldsWhat) {
  SessionState state('A');
  ASSERT_EQ(state.claim(kProgram, Claim{ClaimKind::Reserve, true}).status, Status::Ok);
  ASSERT_EQ(state.interceptKeys(kOther, InterceptKeys{}).status, Status::Ok);
  ASSERT_EQ(state.postIntercept(kOther, false).status, Status::Ok);
  state.watchClose(kOther, true);
  state.nameWindow(kProgram, WindowName{WindowNameKind::Window, false, "Payroll"});
  RegionHolders holders = state.holders(2);
  EXPECT_EQ(holders, (RegionHolders{100, 200, false, 2, "Payroll", "", 1, 0}));

  ASSERT_EQ(state.takeOver(kTerminal, true).status, Status::Ok);
  holders = state.holders(2);
  EXPECT_EQ(holders.reservePid, 0u) << "the take-over ended RESERVE";
  EXPECT_TRUE(holders.takenOver);

  ListedSession session;
  state.describe(session);
  EXPECT_EQ(session.windowName, "Payroll");
  ClientEntry program, other, terminal;
  state.describe(program, kProgram.id, true);
  state.describe(other, kOther.id, false);
  state.describe(terminal, kTerminal.id, false);
  EXPECT_TRUE(program.waitsForHandBack);
  EXPECT_FALSE(program.reserve);
  EXPECT_TRUE(other.intercept);
  EXPECT_TRUE(other.closeIntercept);
  EXPECT_TRUE(terminal.takeOver);

  ASSERT_EQ(state.takeOver(kTerminal, false).status, Status::Ok);
  state.describe(program, kProgram.id, true);
  EXPECT_FALSE(program.waitsForHandBack) << "after the hand-back it sends again at once";
  state.release(kProgram.id);
  EXPECT_EQ(state.holders(0).windowName, "") << "the name went with its program";
}

}  // namespace
}  // namespace agent
