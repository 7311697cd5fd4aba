/*
 * Runs timedWait against a fake clock that sleeping moves forward, so long waits finish at once
 * and the closing times are exact. The wait helper gathers the progress text from standard output
 * and the closing lines from the reply channel, and the tests compare these with the recorded
 * sleeps. Unless a test sets the clock, it stands at 10:00:00 on 01/15/1992, which decides whether
 * a time typed is past or ahead.
 */
#include "interpreter/timed_wait.h"

#include <cstring>
#include <numeric>
#include <string>

#include "tests/interpreter/interpreter_test.h"

using interpreter::ChannelKind;

namespace {

struct Waited {
  std::string progress;                 // on standard output
  std::vector<std::string> finalLines;  // on the output handle
  std::uint64_t slept;                  // milliseconds in all
};

class TimedWait : public testing_support::InterpreterTest {
 protected:
  Waited wait(const std::string& line, ChannelKind kind = ChannelKind::File) {
    testing_support::ReplyChannel out(SOCK_SEQPACKET);
    char text[255] = {};
    // Copies at most 254 characters, so the last byte of the zeroed array stays zero and ends the
    // text.
    std::strncpy(text, line.c_str(), 254);
    std::string progress;
    {
      testing_support::StandardOutputCapture capture;
      interpreter::timedWait(out.handle(), text, kind);
      // The text is fetched while the capture still exists; it ends with this block.
      progress = capture.text();
    }
    const auto& s = fakes::sleeps();
    // The sum covers the sleeps recorded since the last resetClock, so a test that looks at the
    // sleeps of a second wait resets the clock in between.
    return {progress, out.messages(), std::accumulate(s.begin(), s.end(), std::uint64_t{0})};
  }
};

const std::string kNow = "Current Time: 10:00:00.00, Current Date: 01/15/1992\r\n";

TEST_F(TimedWait, MillisecondsAreOneSleep) {
  Waited w = wait("-W 5000");
  EXPECT_EQ(w.progress, kNow + "Waiting approximately 5000 milliseconds....\r\n");
  EXPECT_EQ(fakes::sleeps(), (std::vector<std::uint32_t>{5000}));
  EXPECT_EQ(w.finalLines, (std::vector<std::string>{"Resuming at 10:00:05.00, on 01/15/1992\r\n"}));
}

TEST_F(TimedWait, OnAPipeOnlyTheClosingLineIsWritten) {
  Waited w = wait("-w  250", ChannelKind::Pipe);
  EXPECT_EQ(w.progress, "");
  EXPECT_EQ(w.finalLines, (std::vector<std::string>{"10:00:00.25 01/15/1992 TALVOR Resumes\r\n"}));
}

TEST_F(TimedWait, ADurationNamesItsFieldsAsTyped) {
  Waited w = wait("-W 01h30m");
  // The fields are echoed as typed, so 01 keeps its zero and the missing seconds leave nothing
  // between two blanks. The amount is 90 minutes times 60000, or 5400000 milliseconds.
  EXPECT_EQ(w.progress, kNow +
                            "TALVOR will wait approximately 5400000 milliseconds (01 hours, 30 "
                            "minutes,  seconds)\r\n");
  EXPECT_EQ(fakes::sleeps(), (std::vector<std::uint32_t>{5400000}));
  fakes::resetClock();
  wait("-W 99H99M99S");
  // Fields above 59 are accepted: 99 hours, 99 minutes and 99 seconds are 356400 + 5940 + 99 =
  // 362439 seconds.
  EXPECT_EQ(fakes::sleeps(), (std::vector<std::uint32_t>{362439000}));
}

struct RefusedCase {
  const char* line;
  std::string finalLine;
};

class TimedWaitRefusal : public TimedWait, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TimedWaitRefusal, RefusesWithoutWaiting) {
  Waited w = wait(GetParam().line);
  EXPECT_EQ(w.progress, kNow) << "the current time comes first";
  EXPECT_EQ(w.finalLines, (std::vector<std::string>{GetParam().finalLine})) << GetParam().line;
  EXPECT_TRUE(fakes::sleeps().empty());
}

// A blank must follow the option, so a digit or a tab right after it counts as no parameter.
// Without a date, hour 24 and second 60 are refused; with one they are accepted, and second 61 is
// the first refused. 1900 is no leap year, because a century year must divide by 400.
INSTANTIATE_TEST_SUITE_P(
    Values, TimedWaitRefusal,
    ::testing::Values(RefusedCase{"-W", "NOWAITPA: No wait parameter supplied.\r\n"},
                      RefusedCase{"-W5000", "NOWAITPA: No wait parameter supplied.\r\n"},
                      RefusedCase{"-W    ", "NOWAITPA: No wait parameter supplied.\r\n"},
                      RefusedCase{"-W abc", "INVLWAIT: The wait value is invalid: abc\r\n"},
                      RefusedCase{"-W\t5000", "NOWAITPA: No wait parameter supplied.\r\n"},
                      RefusedCase{"-W 24:00:00", "INVLTIME: Invalid time parameter.\r\n"},
                      RefusedCase{"-W 12:60:00", "INVLTIME: Invalid time parameter.\r\n"},
                      RefusedCase{"-W 12:00:-1", "INVLTIME: Invalid time parameter.\r\n"},
                      RefusedCase{"-W 12:00:60", "INVLTIME: Invalid time parameter.\r\n"},
                      RefusedCase{"-W 02/29/1993", "INVLDATE: Invalid date parameter.\r\n"},
                      RefusedCase{"-W 02/29/1900", "INVLDATE: Invalid date parameter.\r\n"},
                      RefusedCase{"-W 04/31/1992", "INVLDATE: Invalid date parameter.\r\n"},
                      RefusedCase{"-W 13/01/1992", "INVLDATE: Invalid date parameter.\r\n"},
                      RefusedCase{"-W 01/-1/1992", "INVLDATE: Invalid date parameter.\r\n"},
                      RefusedCase{"-W 01/15/1992 24:00:61",
                                  "INVLTIME: Invalid time parameter.\r\n"}));

TEST_F(TimedWait, AOneDigitHourIsMilliseconds) {
  // A clock time needs two digits for the hour. Here the number ends at the colon, which leaves 1
  // millisecond.
  Waited w = wait("-W 1:30:00");
  EXPECT_EQ(fakes::sleeps(), (std::vector<std::uint32_t>{1}));
}

TEST_F(TimedWait, AClockTimeLaterTodayIsPolledFor) {
  Waited w = wait("-W 10:00:02");
  EXPECT_EQ(w.progress, kNow + "Waiting until approximately: 10:00:02 \r\n");
  for (std::uint32_t s : fakes::sleeps()) EXPECT_EQ(s, 320u);
  // Six polls of 320 ms reach 1.92 seconds, just short of the target; the seventh ends at 2.24.
  EXPECT_EQ(w.finalLines, (std::vector<std::string>{"Resuming at 10:00:02.24, on 01/15/1992\r\n"}));
}

TEST_F(TimedWait, TheSecondNowIsTodayAndEndsAtTheFirstPoll) {
  Waited w = wait("-W 10:00:00");
  EXPECT_TRUE(fakes::sleeps().empty());
  EXPECT_EQ(w.finalLines, (std::vector<std::string>{"Resuming at 10:00:00.00, on 01/15/1992\r\n"}));
}

TEST_F(TimedWait, AClockTimeThatHasPassedIsTomorrow) {
  Waited w = wait("-W 07:00:00");
  EXPECT_EQ(w.progress, kNow + "Waiting until approximately: 07:00:00 tomorrow \r\n");
  ASSERT_FALSE(fakes::sleeps().empty());
  // From 10:00:00 to midnight is 14 hours, or 50400 seconds, and five more are added. One long
  // sleep covers that stretch; the rest of the wait follows it, so the closing line is checked
  // without its hundredths.
  EXPECT_EQ(fakes::sleeps()[0], 50405000u) << "until five seconds after midnight";
  EXPECT_EQ(w.finalLines.size(), 1u);
  EXPECT_TRUE(w.finalLines[0].starts_with("Resuming at 07:00:00.")) << w.finalLines[0];
  EXPECT_TRUE(w.finalLines[0].ends_with(", on 01/16/1992\r\n")) << w.finalLines[0];
}

TEST_F(TimedWait, ADateThatHasPassedEndsAtOnce) {
  // The year 92 is taken as typed, not as 1992, and 00/00/1992 counts as a past date rather than
  // an invalid one.
  for (const char* line : {"-W 01/15/1991", "-W 01/15/92", "-W 01/14/1992 noon", "-W 00/00/1992"}) {
    fakes::resetClock();
    Waited w = wait(line);
    EXPECT_TRUE(fakes::sleeps().empty()) << line;
    EXPECT_EQ(w.finalLines,
              (std::vector<std::string>{"Resuming at 10:00:00.00, on 01/15/1992\r\n"}));
  }
  // A time that cannot be read becomes 00:00:00, which has already passed today.
  Waited w = wait("-W 01/15/1992 noon");
  EXPECT_EQ(w.progress, kNow + "Waiting until approximately: 01/15/1992 at 00:00:00\r\n");
}

TEST_F(TimedWait, ADateAndTimeAheadIsPolledFor) {
  Waited w = wait("-W 01/15/1992 10:00:01");
  EXPECT_EQ(w.progress, kNow + "Waiting until approximately: 01/15/1992 at 10:00:01\r\n");
  // Three polls make 960 ms, still inside 10:00:00; the fourth makes 1280.
  EXPECT_EQ(fakes::sleeps().size(), 4u) << "320 ms polls until the second has come";
  fakes::resetClock();
  fakes::setClock(1992, 1, 15, 23, 59, 59);
  w = wait("-W 01/15/1992 24:00:00");
  EXPECT_TRUE(w.finalLines.at(0).ends_with("on 01/16/1992\r\n")) << "24:00 is the next day";
  fakes::resetClock();
  fakes::setClock(1992, 1, 15, 9, 59, 58);
  w = wait("-W 01/15/1992 09:59:60");
  // Second 60 of 09:59 is 10:00:00, two seconds after the clock set above, so seven polls of 320
  // ms end at 10:00:00.24.
  EXPECT_EQ(w.finalLines.at(0), "Resuming at 10:00:00.24, on 01/15/1992\r\n") << "second 60";
}

TEST_F(TimedWait, LeapDaysAreValidDates) {
  // With the clock in 2001 both dates are past, so a valid one resumes at once and a refused one
  // would show its error line.
  fakes::setClock(2001, 1, 1, 0, 0, 0);
  for (const char* line : {"-W 02/29/1992", "-W 02/29/2000"}) {
    Waited w = wait(line);
    EXPECT_TRUE(w.finalLines.at(0).starts_with("Resuming")) << line;
  }
}

}  // namespace
