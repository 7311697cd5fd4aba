#include "recording/s3270_trace.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace recording {
namespace {

using tn3270::test::hex;

// The shape of s3270 4.1's trace: a header, time-stamped events, the connection's bytes as hex
// dumps (a long read continues at its offset), and decoded words that are passed over.
const char* kTrace =
    "20270104.184252.454 Trace started\n"
    " Version: s3270 v4.1ga10\n"
    " Model 3279-2-E, 24 rows x 80 cols\n"
    "20270104.184252.485 Connected to 127.0.0.1, port 34953.\n"
    "20270104.184252.486 Host socket read complete nr=3\n"
    "< 0x0   fffd28\n"
    "20270104.184252.486 RCVD DO TN3270E\n"
    "> 0x0   fffb28\n"
    "20270104.184252.486 SENT WILL TN3270E\n"
    "20270104.184252.489 Host socket read complete nr=312\n"
    "< 0x0   0000010001f5c3\n"
    "< 0x7   11c15a1d60e4e2c5d91dc811c2601d4c\n"
    "< 0x17  11c2f01d6013ffef\n"
    "< EraseWrite(reset,restore,resetMDT) SetBufferAddress(2,11) StartField(prote ...\n"
    "... cted)\n"
    "20270104.184301.110 SENT TN3270E(3270-DATA NO-RESPONSE 0)\n"
    "> Enter(2,12) SetBufferAddress(2,11) 'BOB' SetBufferAddress(3,11) 'PW'\n"
    "> 0x0   00000000007dc2f011c160c2d6c211c261d7e6ffef\n"
    "20270104.184302.000 SENT disconnect\n"
    "20270104.184303.000 Connected to 127.0.0.1, port 34953.\n"
    "< 0x0   fffd19\n";

TEST(S3270Trace, IsToldFromOtherTextByItsFirstLine) {
  EXPECT_TRUE(looksLikeS3270Trace(kTrace));
  EXPECT_FALSE(looksLikeS3270Trace("talvor-recording 1\n"));
  EXPECT_FALSE(looksLikeS3270Trace("18:42:52.454 . connected\n"));
  EXPECT_FALSE(looksLikeS3270Trace(""));
}

TEST(S3270Trace, TheHexLinesOfTheFirstConnectionBecomeTheRecording) {
  Recording r;
  RecordingError e;
  ASSERT_TRUE(importS3270Trace(kTrace, r, e)) << e.text();
  EXPECT_TRUE(r.tn3270e);
  EXPECT_FALSE(r.secretsKept);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0].direction, Direction::HostTelnet);
  EXPECT_EQ(r.lines[0].bytes, hex("FFFD28"));
  EXPECT_EQ(r.lines[0].offsetMs, 0u);
  EXPECT_EQ(r.lines[1].direction, Direction::ClientTelnet);
  EXPECT_EQ(r.lines[2].direction, Direction::Host);
  EXPECT_EQ(r.lines[2].offsetMs, 3u);
  ASSERT_TRUE(r.lines[2].header);
  EXPECT_EQ(r.lines[2].header->sequence, 1);
  EXPECT_EQ(r.lines[2].bytes, hex("F5C3 11C15A 1D60 E4E2C5D9 1DC8 11C260 1D4C 11C2F0 1D60 13"));
  EXPECT_EQ(r.lines[3].direction, Direction::Client);
  EXPECT_EQ(r.lines[3].offsetMs, 8624u);
  // The password, typed into the non-display field, is a mark.
  EXPECT_EQ(r.lines[3].bytes, hex("7D C2F0 11C160 C2D6C2 11C261"));
  EXPECT_EQ(r.lines[3].marks, (std::vector<size_t>{12}));
  EXPECT_EQ(r.ended, Ender::Terminal);
}

// "RCVD disconnect": the host closed; a trace that says neither leaves it unknown.
TEST(S3270Trace, TheDisconnectLineSaysWhoClosed) {
  std::string trace(kTrace);
  std::string untilClose = trace.substr(0, trace.find("20270104.184302.000"));
  for (auto [tail, ended] : {std::pair{std::string("20270104.184302.000 RCVD disconnect\n"
                                                   "20270104.184302.001 SENT disconnect\n"),
                                       Ender::Host},
                             std::pair{std::string(), Ender::Unknown}}) {
    Recording r;
    RecordingError e;
    ASSERT_TRUE(importS3270Trace(untilClose + tail, r, e)) << e.text();
    EXPECT_EQ(r.ended, ended) << tail;
  }
}

TEST(S3270Trace, ABadTraceIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    size_t line;
    const char* mentions;
  };
  for (const Case& c : {
           Case{"20270104.184252.454 Trace started\n< 0x0   fffd2\n", 2, "pairs of hex digits"},
           Case{"20270104.184252.454 Trace started\n> 0x0   ffzz28\n", 2, "bad hex digit"},
           Case{"20270104.184252.454 Trace started\n< 0x0\n", 2, "offset"},
           Case{"< 0x0   fffd28\n", 1, "before the first time-stamped line"},
           Case{"20270104.184252.454 Trace started\n", 0, "no bytes of a connection"},
           Case{"20270104.184252.454 Trace started\n< 0x0   fffd28\n"
                "20270120.184252.454 later\n< 0x0   fffd28\n",
                4, "seconds after"},
       }) {
    Recording r;
    RecordingError e;
    EXPECT_FALSE(importS3270Trace(c.text, r, e)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_NE(e.why.find(c.mentions), std::string::npos) << e.why;
  }
}

}  // namespace
}  // namespace recording
