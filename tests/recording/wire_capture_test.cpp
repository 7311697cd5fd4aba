#include "recording/wire_capture.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace recording {
namespace {

using tn3270::test::hex;
using tn3270::tn3270e::Header;

// A TN3270E session from the host's DO to the terminal's logon: what each side sent, in order.
// The panel has a user id field at 2,11 and a non-display password field at 3,11.
struct Sent {
  bool host;
  const char* bytes;
};
const Sent kTn3270eSession[] = {
    {true, "FFFD28"},
    {false, "FFFB28"},
    {true, "FFFA28 0802 FFF0"},
    {false, "FFFA28 0207 49424D2D333237382D322D45 FFF0"},
    {true, "FFFA28 0204 49424D2D333237382D322D45 01 44454D4F4C553031 FFF0"},
    {false, "FFFA28 0307 0002 FFF0"},
    {true, "FFFA28 0304 0002 FFF0"},
    // The panel; its WCC holds an FF, doubled on the wire.
    {true, "0000010001 F5C3 11C15A 1D60 E4E2C5D9 1DC8 11C260 1D4C 11C2F0 1D60 13 FFEF"},
    // Enter with BOB and PW.
    {false, "0000000000 7D C2F0 11C160 C2D6C2 11C261 D7E6 FFEF"},
    {true, "FFF1"},
};

void feed(WireCapture& c, bool host, std::span<const uint8_t> bytes, uint64_t ms = 0) {
  if (host) {
    c.fromHost(bytes, ms);
  } else {
    c.toHost(bytes, ms);
  }
}

std::vector<RecordLine> linesOf(WireCapture& c) {
  std::vector<RecordLine> lines = c.takeLines();
  for (RecordLine& l : lines) l.offsetMs = 0;
  return lines;
}

TEST(WireCapture, CutsEachSideIntoTelnetLinesAndRecordsWithTheirHeaders) {
  WireCapture c;
  uint64_t ms = 0;
  for (const Sent& s : kTn3270eSession) feed(c, s.host, hex(s.bytes), ms += 10);
  EXPECT_TRUE(c.negotiated());
  const Recording& r = c.recording();
  EXPECT_EQ(r.terminalType, "IBM-3278-2-E");
  EXPECT_EQ(r.lu, "DEMOLU01");
  EXPECT_TRUE(r.tn3270e);
  EXPECT_EQ(r.functions, (std::vector<std::string>{"BIND-IMAGE", "RESPONSES"}));
  std::vector<RecordLine> lines = c.takeLines();
  ASSERT_EQ(lines.size(), 10u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(lines[i].direction,
              kTn3270eSession[i].host ? Direction::HostTelnet : Direction::ClientTelnet);
    EXPECT_EQ(lines[i].bytes, hex(kTn3270eSession[i].bytes)) << i;
    EXPECT_EQ(lines[i].offsetMs, 10 * (i + 1));
  }
  EXPECT_EQ(lines[7].direction, Direction::Host);
  ASSERT_TRUE(lines[7].header);
  EXPECT_EQ(lines[7].header->responseFlag, 1);
  EXPECT_EQ(lines[7].header->sequence, 1);
  EXPECT_EQ(lines[7].bytes, hex("F5C3 11C15A 1D60 E4E2C5D9 1DC8 11C260 1D4C 11C2F0 1D60 13"));
  EXPECT_EQ(lines[8].direction, Direction::Client);
  EXPECT_EQ(lines[8].bytes, hex("7D C2F0 11C160 C2D6C2 11C261 D7E6"));
  EXPECT_TRUE(lines[8].marks.empty());  // the capture keeps all; the writer masks
  EXPECT_EQ(lines[9].direction, Direction::HostTelnet);
  EXPECT_EQ(lines[9].bytes, hex("FFF1"));
  EXPECT_TRUE(c.takeLines().empty());
}

// The bytes come as the sockets give them: cut anywhere, the lines are the same.
TEST(WireCapture, GivesTheSameLinesHoweverTheBytesAreCut) {
  WireCapture whole;
  std::vector<std::pair<bool, std::vector<uint8_t>>> sent;
  for (const Sent& s : kTn3270eSession) {
    sent.emplace_back(s.host, hex(s.bytes));
    feed(whole, s.host, sent.back().second);
  }
  std::vector<RecordLine> expected = linesOf(whole);
  for (size_t cut = 1; cut < 8; ++cut) {
    WireCapture c;
    for (const auto& [host, bytes] : sent) {
      for (size_t i = 0; i < bytes.size(); i += cut)
        feed(c, host, std::span(bytes).subspan(i, std::min(cut, bytes.size() - i)));
    }
    EXPECT_EQ(linesOf(c), expected) << "cut every " << cut << " bytes";
  }
}

TEST(WireCapture, ClassicTn3270RecordsHaveNoHeaderAndTheTerminalTypeMayNameTheLu) {
  WireCapture c;
  c.fromHost(hex("FFFD28 FFFD18"), 0);
  c.toHost(hex("FFFC28 FFFB18"), 0);
  c.fromHost(hex("FFFA18 01 FFF0"), 0);
  c.toHost(hex("FFFA18 00 49424D2D333237392D322D45 40 4C55303031 FFF0"), 0);
  c.fromHost(hex("F5C3 11404013 FFEF"), 1);
  c.toHost(hex("6D4040 FFEF"), 2);
  EXPECT_EQ(c.recording().terminalType, "IBM-3279-2-E");
  EXPECT_EQ(c.recording().lu, "LU001");
  EXPECT_FALSE(c.recording().tn3270e);
  std::vector<RecordLine> lines = c.takeLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_FALSE(lines[6].header);
  EXPECT_EQ(lines[6].bytes, hex("F5C3 11404013"));
  EXPECT_EQ(lines[7].bytes, hex("6D4040"));
}

TEST(WireCapture, AMaskedRecordingMarksWhatTheTerminalSentFromNonDisplayFields) {
  WireCapture c;
  for (const Sent& s : kTn3270eSession) feed(c, s.host, hex(s.bytes));
  Recording r = maskedRecording(c);
  EXPECT_FALSE(r.secretsKept);
  ASSERT_EQ(r.lines.size(), 10u);
  EXPECT_EQ(r.lines[8].bytes, hex("7D C2F0 11C160 C2D6C2 11C261"));
  EXPECT_EQ(r.lines[8].marks, (std::vector<size_t>{12}));
}

}  // namespace
}  // namespace recording
