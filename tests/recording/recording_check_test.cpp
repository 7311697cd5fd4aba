#include "recording/recording_check.h"

#include <gtest/gtest.h>

#include "recording/recording_parser.h"

namespace recording {
namespace {

const std::string kHeader = "talvor-recording 1\nterminal IBM-3278-2\ntn3270e no\n";
// An Erase/Write that restores the keyboard: 'HI' at 1,1 and an input field after it.
const std::string kScreen = "host +0.010 F5C2 C8C9 1D40\n";

CheckReport check(const std::string& text) {
  Recording r;
  RecordingError e;
  EXPECT_TRUE(parseRecording(text, r, e)) << e.text();
  return checkRecording(r);
}

TEST(RecordingCheck, ShowsEachScreenAndTheTerminalsRecordsInOrder) {
  CheckReport report = check(kHeader + kScreen + "client +1.000 7D 4044 114044 C1\n" +
                             "host +1.100 F1C2 114045 C2\n");
  EXPECT_TRUE(report.problems.empty());
  EXPECT_EQ(report.text.substr(0, 33), "screen after line 4 (+0.010):\nHI ");
  EXPECT_NE(report.text.find("line 5 (+1.000) client: Enter cursor(1,5) SBA(1,5) 'A'\n"),
            std::string::npos);
  EXPECT_NE(report.text.find("screen after line 6 (+1.100):\nHI  AB" + std::string(74, ' ')),
            std::string::npos);
}

TEST(RecordingCheck, EndsWithWhatTheReplayDoesAtTheEnd) {
  for (auto [last, says] :
       {std::pair{"ended host\n",
                  "the host closed the connection: a replay closes after the "
                  "last record\n"},
        std::pair{"ended terminal\n",
                  "the terminal closed the connection: a replay waits for it "
                  "to close\n"},
        std::pair{"",
                  "who closed the connection is not told: a replay waits for the terminal\n"}}) {
    EXPECT_TRUE(check(kHeader + kScreen + last).text.ends_with(says)) << last;
  }
}

struct Damaged {
  const char* name;
  std::string lines;
  size_t line;
  const char* why;
};

class DamagedSession : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedSession, NamesTheLine) {
  CheckReport report = check(kHeader + GetParam().lines);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_EQ(report.problems[0].line, GetParam().line);
  EXPECT_EQ(report.problems[0].why, GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, DamagedSession,
    testing::Values(
        Damaged{"UnknownCommand", "host +0.000 AB C3\n", 4,
                "the host record does not apply: unknown command"},
        Damaged{
            "AddressPastTheEnd", "host +0.000 F5C3 117F7F C1\n", 4,
            "the host record does not apply: SBA address 4095 past the end of a 1920-cell buffer"},
        Damaged{"TerminalFirst", "client +0.000 7D4040\n", 4,
                "the terminal sends before the host has let it"},
        Damaged{"TerminalTwice", kScreen + "client +1.000 7D4040\nclient +2.000 7D4040\n", 6,
                "the terminal sends again before the host answered line 5"},
        Damaged{"KeyboardNotRestored",
                kScreen + "client +1.000 7D4040\nhost +1.500 F1C0 C1\nclient +2.000 7D4040\n", 7,
                "the terminal sends again before the host answered line 5"},
        Damaged{"CursorPastTheScreen", kScreen + "client +1.000 7D7F7F\n", 5,
                "the cursor address 4095 is past the screen's end"},
        Damaged{"EmptyTerminalRecord", kScreen + "client +1.000\n", 5, "an empty terminal record"}),
    [](const testing::TestParamInfo<Damaged>& p) { return p.param.name; });

}  // namespace
}  // namespace recording
