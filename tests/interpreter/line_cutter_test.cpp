/*
 * Checks how input blocks become command lines for files, devices and pipes. cutAll plays the
 * reading loop: it hands over a block, cuts until a line is complete, supplies another block when
 * asked and stops at the end of input. The tables pair blocks with the lines expected. A line
 * holds at most 254 characters; where input goes on past that, the rest starts a new line.
 */
#include "interpreter/line_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using interpreter::ChannelKind;
using interpreter::CommandLine;
using interpreter::LineCutter;

namespace {

// Feeds the blocks in order (an empty block list ends with the end of input) and collects
// every line cut out of them.
std::vector<std::string> cutAll(ChannelKind kind, const std::vector<std::string>& blocks) {
  LineCutter cutter(kind);
  std::size_t next = 0;
  // A null block of length 0 tells the cutter that the input is over.
  auto supplyNext = [&] {
    if (next < blocks.size()) {
      cutter.supply(blocks[next].data(), static_cast<std::uint16_t>(blocks[next].size()));
      ++next;
    } else {
      cutter.supply(nullptr, 0);
    }
  };
  supplyNext();
  std::vector<std::string> lines;
  // Needed for the empty file: the loop below stores a line before it looks for the end, while
  // that case expects none.
  if (cutter.endOfInput()) return lines;
  CommandLine line;
  // Bounds the run at 1000 lines, so a cutter that never reports the end fails the comparison
  // instead of adding lines for ever.
  for (int guard = 0; guard < 1000; ++guard) {
    while (cutter.cut(line) == LineCutter::Step::NeedBlock) supplyNext();
    // Built with the length, since a line may hold zero bytes. The line is cleared after it is
    // stored, not on NeedBlock, so that parts from two blocks can gather in it.
    lines.emplace_back(line.text, line.length);
    line.clear();
    if (cutter.endOfInput()) break;
  }
  return lines;
}

struct CutCase {
  const char* name;
  ChannelKind kind;
  std::vector<std::string> blocks;
  std::vector<std::string> lines;
};

class Cutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cutting, GivesTheLines) {
  EXPECT_EQ(cutAll(GetParam().kind, GetParam().blocks), GetParam().lines) << GetParam().name;
}

// Longer than a line, so it splits as 254 + 46; k254 fills a line exactly.
const std::string k300(300, 'a');
const std::string k254(254, 'b');

// In files CR LF or a lone LF ends a line; from the device a lone LF does not. A full line ends by
// itself, so a line end right after 254 characters gives one more, empty line: k254 + "\nx"
// becomes k254, "" and x.
INSTANTIATE_TEST_SUITE_P(
    Files, Cutting,
    ::testing::Values(
        CutCase{"empty file", ChannelKind::File, {}, {}},
        CutCase{"last line without CR LF", ChannelKind::File, {"1 A\r\n3 B"}, {"1 A", "3 B"}},
        CutCase{
            "ending CR LF gives an empty last line", ChannelKind::File, {"1 A\r\n"}, {"1 A", ""}},
        CutCase{"CR LF across two reads", ChannelKind::File, {"1 A\r", "\n3 B"}, {"1 A", "3 B"}},
        CutCase{"CR at the very end stays", ChannelKind::File, {"1 A\r"}, {"1 A\r"}},
        CutCase{"CR then another byte", ChannelKind::File, {"1 A\r", "x\r\n"}, {"1 A\rx", ""}},
        CutCase{"a lone CR is a character, a lone LF ends the line",
                ChannelKind::File,
                {"a\rb\nc\r\n"},
                {"a\rb", "c", ""}},
        CutCase{"LF-only lines", ChannelKind::File, {"1 A\n3 B\n"}, {"1 A", "3 B", ""}},
        CutCase{"LF at the start of the next read",
                ChannelKind::File,
                {"1 A", "\n3 B"},
                {"1 A", "3 B"}},
        CutCase{
            "LF and CR LF mixed", ChannelKind::File, {"1 A\n\r\n3 B\r\n"}, {"1 A", "", "3 B", ""}},
        CutCase{"254 characters then LF", ChannelKind::File, {k254 + "\nx"}, {k254, "", "x"}},
        CutCase{"zero bytes and Ctrl+Z are characters",
                ChannelKind::File,
                {std::string("a\0b\x1a", 4)},
                {std::string("a\0b\x1a", 4)}},
        CutCase{"300 characters are two lines",
                ChannelKind::File,
                {k300.substr(0, 256), k300.substr(256)},
                {std::string(254, 'a'), std::string(46, 'a')}},
        CutCase{"254 characters then CR LF", ChannelKind::File, {k254 + "\r\nx"}, {k254, "", "x"}},
        CutCase{"blanks are kept", ChannelKind::File, {"  3 A  \r\n"}, {"  3 A  ", ""}},
        CutCase{"keyboard lines", ChannelKind::Device, {"3 A\r\n", "-S\r\n"}, {"3 A", "-S", ""}},
        CutCase{"a lone LF from the keyboard is a character",
                ChannelKind::Device,
                {"3 A\nB\r\n"},
                {"3 A\nB", ""}}));

// The end of a message ends its line, so no message is joined to the one before. The end of input
// then adds an empty line: 300 characters give 254, 46 and that one. Exactly 254 give no extra
// line before -S.
INSTANTIATE_TEST_SUITE_P(
    Pipes, Cutting,
    ::testing::Values(
        CutCase{"one message one line", ChannelKind::Pipe, {"3 TSO@E"}, {"3 TSO@E", ""}},
        CutCase{"two messages", ChannelKind::Pipe, {"3 A", "-S"}, {"3 A", "-S", ""}},
        CutCase{"CR LF at the end gives an empty line",
                ChannelKind::Pipe,
                {"3 A\r\n", "-S"},
                {"3 A", "", "-S", ""}},
        CutCase{"two commands in one message", ChannelKind::Pipe, {"3 A\r\n-S"}, {"3 A", "-S", ""}},
        CutCase{
            "messages are never joined", ChannelKind::Pipe, {"3 A\r", "\n"}, {"3 A\r", "\n", ""}},
        CutCase{
            "a lone LF in a message is a character", ChannelKind::Pipe, {"3 A\nB"}, {"3 A\nB", ""}},
        CutCase{"more than 254 characters",
                ChannelKind::Pipe,
                {k300},
                {std::string(254, 'a'), std::string(46, 'a'), ""}},
        CutCase{"exactly 254 characters are one line",
                ChannelKind::Pipe,
                {k254, "-S"},
                {k254, "-S", ""}}));

}  // namespace
