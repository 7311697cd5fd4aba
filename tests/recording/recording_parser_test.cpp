#include "recording/recording_parser.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace recording {
namespace {

using tn3270::test::hex;

const std::string kHeader = "talvor-recording 1\nterminal IBM-3278-2\ntn3270e no\n";

TEST(RecordingParser, ReadsTheHeaderAndEachLine) {
  Recording r;
  RecordingError e;
  ASSERT_TRUE(
      parseRecording("# made by hand\r\n"
                     "talvor-recording 1\r\n"
                     "host-telnet +0.000 FFFD18\r\n"
                     "terminal IBM-3279-4-E\r\n"
                     "lu  LU0001\r\n"
                     "tn3270e yes\n"
                     "functions RESPONSES\n"
                     "secrets kept\n"
                     "\n"
                     "  # an indented comment\n"
                     "host +0.100 [0000020007] F5C2 1140 40 C1\n"
                     "client +12.345 [0000000000] 7D4040 114040 * 11C150C1C2 *\n",
                     r, e))
      << e.text();
  EXPECT_EQ(r.terminalType, "IBM-3279-4-E");
  EXPECT_EQ(r.lu, "LU0001");
  EXPECT_TRUE(r.tn3270e);
  EXPECT_EQ(r.functions, std::vector<std::string>{"RESPONSES"});
  EXPECT_TRUE(r.secretsKept);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0].direction, Direction::HostTelnet);
  EXPECT_EQ(r.lines[0].bytes, hex("FFFD18"));
  EXPECT_FALSE(r.lines[0].header);
  EXPECT_EQ(r.lines[0].lineNumber, 3u);
  EXPECT_EQ(r.lines[1].offsetMs, 100u);
  ASSERT_TRUE(r.lines[1].header);
  EXPECT_EQ(r.lines[1].header->responseFlag, 0x02);
  EXPECT_EQ(r.lines[1].header->sequence, 7);
  EXPECT_EQ(r.lines[1].bytes, hex("F5C2114040C1"));
  EXPECT_EQ(r.lines[2].offsetMs, 12345u);
  EXPECT_EQ(r.lines[2].bytes, hex("7D4040114040 11C150C1C2"));
  EXPECT_EQ(r.lines[2].marks, (std::vector<size_t>{6, 11}));
  EXPECT_EQ(r.lines[2].lineNumber, 12u);
}

TEST(RecordingParser, ReadsWhoClosedTheConnectionWhenTheFileSays) {
  const std::string records = kHeader + "host +0.000 F5C3\nclient +1.000 7D4040\n";
  for (auto [last, ended] :
       {std::pair{std::string(), Ender::Unknown},
        std::pair{std::string("ended host\n"), Ender::Host},
        std::pair{std::string("ended terminal\n# the end\n"), Ender::Terminal}}) {
    Recording r;
    RecordingError e;
    ASSERT_TRUE(parseRecording(records + last, r, e)) << last << e.text();
    EXPECT_EQ(r.ended, ended) << last;
    EXPECT_EQ(r.lines.size(), 2u);
  }
}

struct BadFile {
  const char* name;
  std::string text;
  size_t line;
  const char* why;
};

class DamagedRecording : public testing::TestWithParam<BadFile> {};

TEST_P(DamagedRecording, NamesTheLineAndWhy) {
  Recording r;
  RecordingError e;
  ASSERT_FALSE(parseRecording(GetParam().text, r, e));
  EXPECT_EQ(e.line, GetParam().line);
  EXPECT_EQ(e.why, GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedRecording,
    testing::Values(
        BadFile{"Empty", "", 0, "not a recording: the file is empty"},
        BadFile{"NotARecording", "# a comment\nhost +0.000 F5\n", 2,
                "not a recording: the first line must be 'talvor-recording 1'"},
        BadFile{"OtherVersion", "talvor-recording 2\n", 1,
                "not a recording: the first line must be 'talvor-recording 1'"},
        BadFile{"BadHexDigit", kHeader + "host +0.000 F5C3G0\n", 4, "bad hex digit 'G'"},
        BadFile{"OddHex", kHeader + "host +0.000 F5C 30\n", 4, "odd number of hex digits in 'F5C'"},
        BadFile{"NoTime", kHeader + "host\n", 4, "a time must follow the direction"},
        BadFile{"BadTime", kHeader + "host 0.5 F5\n", 4,
                "the time must be +SECONDS.MILLISECONDS, not '0.5'"},
        BadFile{"TimeGoesBack", kHeader + "host +1.000 F5\nclient +0.999 6D\n", 5,
                "the time goes back (+0.999)"},
        BadFile{"TimeTooFar", kHeader + "host +99999999999.000 F5\n", 4,
                "the time +99999999999.000 is too far from the start"},
        BadFile{"MissingTn3270eHeader",
                "talvor-recording 1\nterminal IBM-3278-2\ntn3270e yes\nhost +0.000 F5C3\n", 4,
                "a TN3270E record needs its header as [10 hex digits], not 'F5C3'"},
        BadFile{"NoTerminalType", "talvor-recording 1\ntn3270e no\nhost +0.000 F5\n", 3,
                "the terminal type ('terminal') must come before the first record"},
        BadFile{"NoMode", "talvor-recording 1\nterminal IBM-3278-2\nhost +0.000 F5\n", 3,
                "'tn3270e yes' or 'tn3270e no' must come before the first record"},
        BadFile{"HeaderTwice", kHeader + "terminal IBM-3278-2\n", 4, "'terminal' given twice"},
        BadFile{"HeaderAfterRecords", kHeader + "host +0.000 F5\nlu X\n", 5,
                "'lu' is neither a direction nor allowed after the first record"},
        BadFile{"UnknownWord", kHeader + "hots +0.000 F5\n", 4, "unknown word 'hots'"},
        BadFile{"MarkInAHostRecord", kHeader + "host +0.000 F5 *\n", 4,
                "a mark ('*') belongs in a client record only"},
        BadFile{"EmptyTelnetLine", kHeader + "client-telnet +0.000\n", 4,
                "a telnet line needs its bytes"},
        BadFile{"SecretsWord", "talvor-recording 1\nsecrets maybe\n", 2,
                "'secrets' is kept or masked"},
        BadFile{"FunctionsWithoutTn3270e",
                "talvor-recording 1\nterminal IBM-3278-2\ntn3270e no\nfunctions SYSREQ\n"
                "host +0.000 F5\n",
                5, "'functions' needs 'tn3270e yes'"},
        BadFile{"RecordAfterTheEnd", kHeader + "host +0.000 F5\nended host\nclient +1.000 7D\n", 6,
                "nothing but comments may follow 'ended'"},
        BadFile{"EndedByWhom", kHeader + "host +0.000 F5\nended both\n", 5,
                "'ended' is host or terminal"},
        BadFile{"EndedBeforeTheHeader", "talvor-recording 1\nended host\n", 2,
                "the terminal type ('terminal') must come before the first record"},
        BadFile{"TooLong",
                kHeader + "host +0.000 " + std::string(2 * kMaxLineBytes + 2, 'F') + "\n", 4,
                "longer than 65536 bytes"}),
    [](const testing::TestParamInfo<BadFile>& p) { return p.param.name; });

}  // namespace
}  // namespace recording
