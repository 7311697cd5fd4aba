#include "tn3270/telnet_parser.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"

namespace tn3270::telnet {
namespace {

using test::hex;
using Kind = Event::Kind;

// This and the next three build expected events; fields they do not set keep their defaults.
Event negotiation(uint8_t verb, uint8_t option) {
  Event e;
  e.kind = Kind::Negotiation;
  e.command = verb;
  e.option = option;
  return e;
}
Event sub(uint8_t option, std::vector<uint8_t> data) {
  Event e;
  e.kind = Kind::Subnegotiation;
  e.option = option;
  e.data = std::move(data);
  return e;
}
Event record(std::vector<uint8_t> data) {
  Event e;
  e.kind = Kind::Record;
  e.data = std::move(data);
  return e;
}
Event command(uint8_t c) {
  Event e;
  e.kind = Kind::Command;
  e.command = c;
  return e;
}

// The expected events stand in the order in which they are complete. A command inside a record
// therefore comes before it, since the record is handed out at its FF EF. An empty record is an
// event, while an empty subnegotiation gives none.
struct StreamCase {
  const char* name;
  const char* wire;
  std::vector<Event> expected;
};

// Captured negotiations and records; each is fed in one chunk and split at every boundary.
const StreamCase kCases[] = {
    {"ClassicNegotiation",
     "FF FD 18 FF FA 18 01 FF F0 FF FD 19 FF FB 19 FF FD 00 FF FB 00",
     {negotiation(kDo, kOptTerminalType), sub(kOptTerminalType, hex("01")),
      negotiation(kDo, kOptEor), negotiation(kWill, kOptEor), negotiation(kDo, kOptBinary),
      negotiation(kWill, kOptBinary)}},
    {"Tn3270eDeviceType",
     "FF FA 28 02 04 49 42 4D FF F0",
     {sub(kOptTn3270e, hex("02 04 49 42 4D"))}},
    {"QueryWithDoubledFf", "F3 00 05 01 FF FF 02 FF EF", {record(hex("F3 00 05 01 FF 02"))}},
    {"DoubledFfInSubnegotiation",
     "FF FA 28 03 FF FF 02 FF F0",
     {sub(kOptTn3270e, hex("03 FF 02"))}},
    {"DoubledFfInHeaderSequence",
     "00 00 00 FF FF 01 F5 C3 FF EF",
     {record(hex("00 00 00 FF 01 F5 C3"))}},
    {"CommandInsideRecordLeavesItWhole",
     "F5 C3 FF F1 40 40 FF FD 06 C1 FF EF",
     {command(kNop), negotiation(kDo, kOptTimingMark), record(hex("F5 C3 40 40 C1"))}},
    {"CommandsBetweenRecords",
     "F1 C2 FF EF FF F1 F1 C3 FF EF",
     {record(hex("F1 C2")), command(kNop), record(hex("F1 C3"))}},
    {"EmptyRecord", "FF EF", {record({})}},
    {"EmptySubnegotiationIgnored", "FF FA FF F0 FF EF", {record({})}},
};

class TelnetStream : public testing::TestWithParam<StreamCase> {};

TEST_P(TelnetStream, SameEventsInOneChunk) {
  Parser p;
  std::vector<Event> out;
  p.feed(hex(GetParam().wire), out);
  EXPECT_EQ(out, GetParam().expected);
}

TEST_P(TelnetStream, SameEventsSplitAtEveryBoundary) {
  std::vector<uint8_t> wire = hex(GetParam().wire);
  // Includes both ends, so one of the two feeds may be empty. A cut between FF and the byte after
  // it shows that the parser remembers a half-read command.
  for (size_t cut = 0; cut <= wire.size(); ++cut) {
    Parser p;
    std::vector<Event> out;
    p.feed(std::span(wire).first(cut), out);
    p.feed(std::span(wire).subspan(cut), out);
    EXPECT_EQ(out, GetParam().expected) << "cut at " << cut;
  }
}

TEST_P(TelnetStream, SameEventsOneByteAtATime) {
  std::vector<uint8_t> wire = hex(GetParam().wire);
  Parser p;
  std::vector<Event> out;
  // The span covers just the loop variable, so the parser has to take the byte during the call.
  for (uint8_t b : wire) p.feed(std::span(&b, 1), out);
  EXPECT_EQ(out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Captured, TelnetStream, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StreamCase>& c) {
                           // The name becomes part of the test's name, so it has to be unique and
                           // made of letters and digits.
                           return std::string(c.param.name);
                         });

TEST(TelnetParser, OversizeSubnegotiationIsDroppedAndReported) {
  Parser p;
  std::vector<uint8_t> wire = hex("FF FA 18");
  // None of these bytes is FF, so all of them count as data and go past the limit by 10.
  wire.insert(wire.end(), Parser::kMaxSubnegotiation + 10, 0x41);
  std::vector<uint8_t> tail = hex("FF F0 FF FD 19");
  wire.insert(wire.end(), tail.begin(), tail.end());
  std::vector<Event> out;
  p.feed(wire, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::Oversize);
  // The data is dropped but the option is kept, so the report can say what was too long.
  EXPECT_EQ(out[0].option, kOptTerminalType);
  EXPECT_TRUE(out[0].data.empty());
  // The parser skips up to FF F0 and is back in step for the next command.
  EXPECT_EQ(out[1], negotiation(kDo, kOptEor));
}

TEST(TelnetParser, OversizeRecordIsDroppedAndTheNextOneStillArrives) {
  Parser p;
  // Round brackets give that many bytes of 0x40; one over the limit is enough.
  std::vector<uint8_t> wire(Parser::kMaxRecord + 1, 0x40);
  std::vector<uint8_t> tail = hex("FF EF F1 C3 FF EF");
  wire.insert(wire.end(), tail.begin(), tail.end());
  std::vector<Event> out;
  p.feed(wire, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::Oversize);
  EXPECT_EQ(out[1], record(hex("F1 C3")));
}

TEST(TelnetParser, StreamModeHandsOutTextAtEveryFeed) {
  Parser p;
  p.setRecordMode(false);
  std::vector<Event> out;
  p.feed(test::ascii("Hello"), out);
  p.feed(hex("FF FF 21 FF F1"), out);
  // Feeds append to out: one text from the first, a text and a command from the second.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].kind, Kind::Text);
  EXPECT_EQ(out[0].data, test::ascii("Hello"));
  // FF FF stands for one FF here too.
  EXPECT_EQ(out[1].data, hex("FF 21"));  // text before the command comes first
  EXPECT_EQ(out[2], command(kNop));
}

TEST(TelnetParser, BrokenSubnegotiationEndsAtTheNextCommand) {
  Parser p;
  std::vector<Event> out;
  p.feed(hex("FF FA 18 01 FF FD 19"), out);
  // After the inner FF comes FD, neither a doubled FF nor the end F0. The parser drops the
  // unfinished subnegotiation and reads FD 19 as a DO.
  EXPECT_EQ(out, std::vector<Event>{negotiation(kDo, kOptEor)});
}

TEST(TelnetWriter, DoublesEveryFfAndEndsRecords) {
  std::vector<uint8_t> out;
  appendRecord(out, hex("F3 00 05 01 FF 02"));
  EXPECT_EQ(out, hex("F3 00 05 01 FF FF 02 FF EF"));
  // The writer functions append, so the first result has to be cleared away.
  out.clear();
  appendSubnegotiation(out, kOptTn3270e, hex("03 07 FF"));
  // The FF in the data is doubled and then followed by the FF F0 that ends it, which makes three
  // FF in a row.
  EXPECT_EQ(out, hex("FF FA 28 03 07 FF FF FF F0"));
}

// Records queued behind each other in one buffer: the buffer grows geometrically, so the
// records before are moved a few times in all, not once for every record added.
TEST(TelnetWriter, QueuedRecordsMoveTheBufferOnlyAFewTimes) {
  std::vector<uint8_t> queue;
  const std::vector<uint8_t> screen(1920, 0x40);
  int moves = 0;
  for (int i = 0; i < 3000; ++i) {
    const uint8_t* before = queue.data();
    appendRecord(queue, screen);
    if (queue.data() != before) ++moves;
  }
  EXPECT_EQ(queue.size(), 3000u * (1920 + 2));
  EXPECT_LE(moves, 40) << "the buffer is moved for nearly every record";
}

}  // namespace
}  // namespace tn3270::telnet
