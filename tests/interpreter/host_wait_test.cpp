#include "interpreter/host_wait.h"
#include "interpreter/wait_notice.h"

#include <string>

#include "ehllapi/hllapi.h"
#include "tests/interpreter/interpreter_test.h"

using interpreter::kMessageCapacity;
using interpreter::runAutoWait;
using interpreter::waitForString;

namespace {

class AutoWait : public testing_support::InterpreterTest {};

struct AutoWaitCase {
  std::uint16_t returnCode;
  std::string message;
};

class AutoWaitMessages : public testing_support::InterpreterTest,
                         public ::testing::WithParamInterface<AutoWaitCase> {};

TEST_P(AutoWaitMessages, GiveTheLineForTheWaitCode) {
  fakes::scriptHllapi({{GetParam().returnCode}});
  char message[kMessageCapacity] = {};
  // The code is compared as a signed 16-bit value: 40000 comes back as 40000 - 65536 = -25536.
  EXPECT_EQ(runAutoWait(3, message), static_cast<std::int16_t>(GetParam().returnCode));
  EXPECT_EQ(std::string(message), GetParam().message);
  ASSERT_EQ(fakes::hllapiCalls().size(), 1u);
  const fakes::HllapiCall& call = fakes::hllapiCalls()[0];
  EXPECT_EQ(call.function, HLLAPI_WAIT);
  EXPECT_EQ(call.data[0], ' ');
  EXPECT_EQ(call.length, 0);
  EXPECT_EQ(call.position, 0);
}

// The line for codes without wording of their own, here 2, 3, 6, 7, 8, 10, 24 and 32767.
const std::string kUnknown = "AWAITERR: Autowait ERROR, An Unknown Error Occurred\r\n";

INSTANTIATE_TEST_SUITE_P(
    Codes, AutoWaitMessages,
    ::testing::Values(
        AutoWaitCase{0, ""},
        AutoWaitCase{1,
                     "AWAITERR: Autowait ERROR, Application Not Connected to a Valid Session\r\n"},
        AutoWaitCase{2, kUnknown}, AutoWaitCase{3, kUnknown},
        AutoWaitCase{4, "AWAITERR: Autowait ERROR, Wait Timeout While in XCLOCK or XSYSTEM\r\n"},
        AutoWaitCase{5, "AWAITERR: Autowait ERROR, Keyboard is locked\r\n"},
        AutoWaitCase{6, kUnknown}, AutoWaitCase{7, kUnknown}, AutoWaitCase{8, kUnknown},
        AutoWaitCase{9, "AWAITERR: Autowait ERROR, A System Error Occurred\r\n"},
        AutoWaitCase{10, kUnknown}, AutoWaitCase{24, kUnknown}, AutoWaitCase{32767, kUnknown},
        // Above 32767 the code reads as negative: no message.
        AutoWaitCase{40000, ""}));

// An exempt function gives 0 and an empty message without asking the host. The default answer is
// also 0, so it is the empty call record that proves no wait was made.
TEST_F(AutoWait, MakesNoCallAfterAnExemptFunction) {
  for (std::uint16_t f : std::initializer_list<std::uint16_t>{2, 21, 22, 23, 24, 25, 90, 91, 101,
                                                              102, 103, 104, 105, 106}) {
    char message[kMessageCapacity] = {};
    EXPECT_EQ(runAutoWait(f, message), 0) << f;
    EXPECT_EQ(message[0], '\0');
  }
  EXPECT_TRUE(fakes::hllapiCalls().empty());
  char message[kMessageCapacity] = {};
  // The counterpart: six functions off the list make six calls, 99 included, though it lies
  // between the exempt 91 and 101.
  for (std::uint16_t f : std::initializer_list<std::uint16_t>{1, 3, 5, 6, 20, 99})
    runAutoWait(f, message);
  EXPECT_EQ(fakes::hllapiCalls().size(), 6u);
}

class WaitString : public testing_support::InterpreterTest {};

// The first search comes at once, before any pause; each later search follows a pause of
// 208 ms.
TEST_F(WaitString, SearchesAtOnceThenPausesBeforeEachLaterSearchPassingThePreviousCode) {
  fakes::scriptHllapi({{24}, {24}, {0}});
  waitForString("READY NOW");
  const auto& calls = fakes::hllapiCalls();
  ASSERT_EQ(calls.size(), 3u);
  for (const fakes::HllapiCall& c : calls) {
    EXPECT_EQ(c.function, HLLAPI_SEARCH_PS);
    EXPECT_EQ(c.sent(), "READY NOW");
    EXPECT_EQ(c.length, 9);
  }
  EXPECT_EQ(calls[0].position, 0);
  EXPECT_EQ(calls[1].position, 24);
  EXPECT_EQ(calls[2].position, 24);
  EXPECT_EQ(calls[0].sleepsBefore, 0u);
  EXPECT_EQ(calls[1].sleepsBefore, 1u);
  EXPECT_EQ(calls[2].sleepsBefore, 2u);
  EXPECT_EQ(fakes::sleeps(), (std::vector<std::uint32_t>{208, 208}));
  EXPECT_EQ(fakes::keyboardFlushes(), 1);
}

TEST_F(WaitString, AStringAlreadyShownIsFoundWithoutAPause) {
  fakes::scriptHllapi({{0}});
  EXPECT_EQ(waitForString("READY"), interpreter::WaitEnd::Shown);
  EXPECT_EQ(fakes::hllapiCalls().size(), 1u);
  EXPECT_TRUE(fakes::sleeps().empty());
}

// While the string is waited for, the terminal says so; the notice is erased, its line
// left empty with the cursor at its start, however the wait ends. A string found by the
// first search shows none.
TEST_F(WaitString, TheTerminalShowsTheWaitUntilItEnds) {
  const std::string notice = "waiting for \"READY NOW\" (Esc stops)";
  const std::string erase = "\r\x1b[K";
  struct Case {
    const char* how;
    std::vector<fakes::HllapiAnswer> answers;
    std::vector<std::optional<platform::KeyData>> keys;
    std::uint32_t limitSeconds;
    std::string screen;
  };
  const std::vector<Case> cases = {
      {"found at once", {{0}}, {}, 0, ""},
      {"found later", {{24}, {24}, {0}}, {}, 0, notice + erase},
      {"an error ends it", {{24}, {1}}, {}, 0, notice + erase},
      {"Esc", {{24}, {24}}, {std::nullopt, std::nullopt, fakes::escKey()}, 0, notice + erase},
      {"the limit", {{24}, {24}, {24}, {24}, {24}, {24}}, {}, 1, notice + erase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fakes::resetHllapi();
    fakes::resetConsole();
    fakes::scriptHllapi(c.answers);
    fakes::setDefaultHllapiAnswer({24});
    fakes::scriptKeys(c.keys);
    waitForString("READY NOW", c.limitSeconds);
    EXPECT_EQ(fakes::screenText(), c.screen);
  }
}

TEST_F(WaitString, TheNoticeFitsTheTerminalsWidth) {
  struct Case {
    std::string waitString;
    std::uint16_t columns;
    std::string notice;
  };
  const Case cases[] = {
      {"READY", 80, "waiting for \"READY\" (Esc stops)"},
      // 31 characters need a width of 32: the last column stays free.
      {"READY", 32, "waiting for \"READY\" (Esc stops)"},
      {"READY", 31, "waiting for \"R...\" (Esc stops)"},
      {std::string(200, 'x'), 80, "waiting for \"" + std::string(50, 'x') + "...\" (Esc stops)"},
      // Control characters cannot steer the terminal.
      {"A\x1b[2JB", 80, "waiting for \"A?[2JB\" (Esc stops)"},
      // Too narrow for the frame: the frame and the dots are shown all the same.
      {"READY", 10, "waiting for \"...\" (Esc stops)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waitString);
    EXPECT_EQ(interpreter::waitNotice(c.waitString, c.columns), c.notice);
  }
  fakes::setScreenColumns(31);
  fakes::scriptHllapi({{24}, {0}});
  waitForString("READY");
  EXPECT_EQ(fakes::screenText(), "waiting for \"R...\" (Esc stops)\r\x1b[K");
}

TEST_F(WaitString, AnyCodeButNotFoundEndsTheWait) {
  // If the wait went on after code 1, the default answer 0 would end it at the second search, so
  // the call count tells the two apart.
  fakes::scriptHllapi({{1}});
  waitForString("READY");
  EXPECT_EQ(fakes::hllapiCalls().size(), 1u);
}

// With a limit, the wait ends once its pauses add up to it: five pauses of 208 ms pass one
// second, and a search follows each, after the first one at once. Without one it goes on;
// each end says why.
TEST_F(WaitString, ALimitEndsAWaitForAStringThatNeverShows) {
  fakes::setDefaultHllapiAnswer({24});
  EXPECT_EQ(waitForString("NEVER", 1), interpreter::WaitEnd::RanOut);
  EXPECT_EQ(fakes::hllapiCalls().size(), 6u);
  EXPECT_EQ(fakes::sleeps(), (std::vector<std::uint32_t>(5, 208)));
}

TEST_F(WaitString, AStringShownBeforeTheLimitEndsTheWait) {
  fakes::scriptHllapi({{24}, {0}});
  EXPECT_EQ(waitForString("READY", 1), interpreter::WaitEnd::Shown);
}

TEST_F(WaitString, EscBeforeTheLimitEndsTheWait) {
  fakes::setDefaultHllapiAnswer({24});
  fakes::scriptKeys({std::nullopt, fakes::escKey()});
  EXPECT_EQ(waitForString("NEVER", 60), interpreter::WaitEnd::Esc);
}

TEST_F(WaitString, EscEndsTheWaitAndOtherKeysAreDropped) {
  fakes::setDefaultHllapiAnswer({24});
  fakes::scriptKeys(
      {std::nullopt, fakes::letterKey('q'), platform::KeyData{0x1b, 0, true}, fakes::escKey()});
  waitForString("NEVER");
  // Keys were read before the first, second, third and fourth search; Esc (scan code 1)
  // came at the fourth read, an ESC byte without that scan code did not end the wait.
  EXPECT_EQ(fakes::keyReads(), 4);
  EXPECT_EQ(fakes::hllapiCalls().size(), 3u);
  EXPECT_EQ(fakes::sleeps().size(), 2u) << "Esc ended the wait before a third pause";
}

}  // namespace
