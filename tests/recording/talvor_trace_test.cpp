#include "recording/talvor_trace.h"

#include <gtest/gtest.h>

#include "recording/recording_source.h"
#include "tests/support/hex.h"

namespace recording {
namespace {

using tn3270::test::hex;

// A TN3270E logon as this project's trace shows it: negotiation, BIND, the panel (user id at
// 2,11, a non-display password at 3,11), the terminal's Enter with the password hidden, the
// host's answer and the terminal's response to it.
const char* kTrace =
    "18:59:01.844 . session to 127.0.0.1 port 45567\n"
    "18:59:01.845 . connected\n"
    "18:59:01.845 < DO TN3270E\n"
    "18:59:01.845 > WILL TN3270E\n"
    "18:59:01.846 > SB TN3270E 02 07 49 42 4D 2D 33 32 37 38 2D 32 2D 45  [  IBM-3278-2-E]\n"
    "18:59:01.846 < SB TN3270E 02 04 49 42 4D 2D 33 32 37 38 2D 32 2D 45 01 4C 55 31  [  "
    "IBM-3278-2-E LU1]\n"
    "18:59:01.846 < SB TN3270E 03 04 00 02  [    ]\n"
    "18:59:01.846 . TN3270E mode, device IBM-3278-2-E LU LU1\n"
    "18:59:01.846 < BIND-IMAGE 31 01 03 03\n"
    "18:59:01.848 < EraseWrite WCC(reset,restore,resetMDT) SBA(2,11) SF(protected) 'USER' "
    "SF(unprotected,intensified) SBA(3,1) SF(protected,nondisplay) SBA(3,11) "
    "SF(unprotected,nondisplay) SBA(2,17) SF(protected) IC\n"
    "18:59:01.848 . key Enter\n"
    "18:59:03.350 > Enter cursor(3,13) SBA(2,12) 'BOB' SBA(3,12) (2 hidden)\n"
    "18:59:03.351 < Write WCC(reset,restore) SBA(24,1) SFE(protected,42=F2) 'NO' RA(24,80,40) "
    "SA(42=F6) EUA(1,1) PT MF(2 pairs) IC\n"
    "18:59:03.351 > positive response to seq 3, code 0\n"
    "18:59:03.400 < NOP\n"
    "18:59:04.000 . disconnected: closed by the application\n"
    "18:59:05.000 . connected\n"
    "18:59:05.001 < DO BINARY\n";

TEST(TalvorTrace, IsToldFromOtherTextByItsFirstLine) {
  EXPECT_TRUE(looksLikeTalvorTrace(kTrace));
  EXPECT_EQ(sourceFormat(kTrace), SourceFormat::TalvorTrace);
  EXPECT_EQ(sourceFormat("talvor-recording 1\n"), SourceFormat::Recording);
  EXPECT_EQ(sourceFormat("20270104.184252.454 Trace started\n"), SourceFormat::S3270Trace);
  EXPECT_FALSE(looksLikeTalvorTrace("18:59:01 . short\n"));
}

TEST(TalvorTrace, WordsAreTurnedBackIntoTheBytesThatGaveThem) {
  Recording r;
  RecordingError e;
  ASSERT_TRUE(readRecordingSource(kTrace, r, e)) << e.text();
  EXPECT_EQ(r.terminalType, "IBM-3278-2-E");
  EXPECT_EQ(r.lu, "LU1");
  EXPECT_TRUE(r.tn3270e);
  EXPECT_EQ(r.functions, (std::vector<std::string>{"BIND-IMAGE", "RESPONSES"}));
  struct Want {
    Direction direction;
    uint64_t offsetMs;
    const char* bytes;
  };
  const Want want[] = {
      {Direction::HostTelnet, 0, "FFFD28"},
      {Direction::ClientTelnet, 0, "FFFB28"},
      {Direction::ClientTelnet, 1, "FFFA28 0207 49424D2D333237382D322D45 FFF0"},
      {Direction::HostTelnet, 1, "FFFA28 0204 49424D2D333237382D322D45 01 4C5531 FFF0"},
      {Direction::HostTelnet, 1, "FFFA28 0304 0002 FFF0"},
      {Direction::Host, 1, "31010303"},
      {Direction::Host, 3, "F5C3 11C15A 1D60 E4E2C5D9 1DC8 11C260 1D6C 11C26A 1D4C 11C160 1D60 13"},
      // The password: a mark where its contents were.
      {Direction::Client, 1505, "7D C26C 11C15B C2D6C2 11C26B"},
      {Direction::Host, 1506, "F1C2 115CF0 2902C06042F2 D5D6 3C5D7F40 2842F6 124040 05 2C00 13"},
      {Direction::HostTelnet, 1555, "FFF1"},
  };
  ASSERT_EQ(r.lines.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(r.lines[i].direction, want[i].direction) << i;
    EXPECT_EQ(r.lines[i].offsetMs, want[i].offsetMs) << i;
    EXPECT_EQ(r.lines[i].bytes, hex(want[i].bytes)) << i;
  }
  // Headers made afresh: 3270-DATA asking for no response, numbered from 0 each way.
  ASSERT_TRUE(r.lines[5].header && r.lines[6].header && r.lines[7].header && r.lines[8].header);
  EXPECT_EQ(r.lines[5].header->dataType, tn3270::tn3270e::kTypeBindImage);
  EXPECT_EQ(r.lines[6].header->sequence, 1);
  EXPECT_EQ(r.lines[6].header->responseFlag, 0);
  EXPECT_EQ(r.lines[7].header->sequence, 0);
  EXPECT_EQ(r.lines[8].header->sequence, 2);
  EXPECT_EQ(r.lines[7].marks, (std::vector<size_t>{12}));
}

// The session's note of its end says who closed the connection; a trace without one (or a
// connection lost) leaves it unknown.
TEST(TalvorTrace, TheDisconnectedNoteSaysWhoClosed) {
  std::string trace(kTrace);
  std::string untilClose = trace.substr(0, trace.find("18:59:04.000"));
  for (auto [note, ended] : {std::pair{"disconnected: closed by the application", Ender::Terminal},
                             std::pair{"disconnected: the host closed the connection", Ender::Host},
                             std::pair{"disconnected: connection lost: reset", Ender::Unknown}}) {
    Recording r;
    RecordingError e;
    ASSERT_TRUE(readRecordingSource(untilClose + "18:59:04.000 . " + note + "\n", r, e))
        << e.text();
    EXPECT_EQ(r.ended, ended) << note;
  }
}

TEST(TalvorTrace, StructuredFieldsAndQueryRepliesAreRebuilt) {
  Recording r;
  RecordingError e;
  ASSERT_TRUE(importTalvorTrace(
      "10:00:00.000 < DO TN3270E\n"
      "10:00:00.000 > WONT TN3270E\n"
      "10:00:00.001 > SB TERMINAL-TYPE 00 49 42 4D 2D 33 32 37 39 2D 32 2D 45  [ IBM-3279-2-E]\n"
      "10:00:00.002 < WriteStructuredField ReadPartition(Query)\n"
      "10:00:00.003 > StructuredField QueryReply(80) QueryReply(81)\n"
      "10:00:00.004 < WriteStructuredField SetReplyMode(00) Outbound3270DS EraseWrite "
      "WCC(reset) 'A' EraseReset\n"
      "10:00:00.005 > Clear\n",
      r, e))
      << e.text();
  EXPECT_FALSE(r.tn3270e);
  ASSERT_EQ(r.lines.size(), 7u);
  EXPECT_EQ(r.lines[3].bytes, hex("F3 0005 01FF02"));
  EXPECT_FALSE(r.lines[3].header);
  EXPECT_EQ(r.lines[4].bytes, hex("88 0004 8180 0004 8181"));
  EXPECT_EQ(r.lines[5].bytes, hex("F3 0005 090000 0007 4000F540C1 0004 0300"));
  EXPECT_EQ(r.lines[6].bytes, hex("6D"));
}

TEST(TalvorTrace, WordsThatCannotBeTurnedBackAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    size_t line;
    const char* mentions;
  };
  const std::string start = "10:00:00.000 < DO TN3270E\n";
  for (const Case& c : {
           Case{"10:00:00.000 < SB TN3270E 02 04 49 ...  [  I]\n", 1, "only the first bytes"},
           Case{"10:00:00.000 < DO FROBNICATE\n", 1, "has no number"},
           Case{"10:00:00.000 < EraseWrite WCC(reset) SBA(30,1)\n", 1, "not a row and column"},
           Case{"10:00:00.000 < EraseWrite WCC(reset) SF(sideways)\n", 1, "field attribute"},
           Case{"10:00:00.000 < Frobnicate\n", 1, "not a 3270 command"},
           Case{"10:00:00.000 < EraseWrite SBA(1,1)\n", 1, "WCC"},
           Case{"10:00:00.000 < EraseWrite WCC(reset) IC Gibberish\n", 1, "\"Gibberish\""},
           Case{"10:00:00.000 < WriteStructuredField SF(D0, 12 bytes)\n", 1, "structured field"},
           Case{"10:00:00.000 < SSCP-LU-DATA 12 bytes\n", 1, "SSCP-LU"},
           Case{"10:00:00.000 > Enter SBA(1,1)\n", 1, "where the cursor should be"},
           Case{"10:00:00.000 > Hello there\n", 1, "cannot be turned back"},
           Case{"10:00:00.000 . connected\nnot a trace line\n", 2, "not a line of the trace"},
           Case{"10:00:00.000 . connected\n", 0, "nothing from the host"},
       }) {
    Recording r;
    RecordingError e;
    EXPECT_FALSE(importTalvorTrace(c.text, r, e)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_NE(e.why.find(c.mentions), std::string::npos) << c.text << ": " << e.why;
  }
}

}  // namespace
}  // namespace recording
