/*
 * Checks two pieces of the pipe demo: the message text for an error code, and the reader that
 * splits console input into lines. Both run as parameterized tables. The line cases pass through
 * linesOf, which feeds a pipe to a ConsoleLineReader and collects its results until the end of
 * input.
 */
#include "pipedemo/console_line.h"
#include "pipedemo/pipe_error.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct ErrorCase {
  platform::Os2Error code;
  const char* text;
  // GoogleTest finds this by name and prints the code in a failure, not the raw bytes of the
  // struct.
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << "code " << c.code; }
};

class PipeErrorTexts : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PipeErrorTexts, AreTheProgramsOwn) {
  EXPECT_EQ(pipedemo::pipeErrorText(GetParam().code), GetParam().text);
}

// The last two rows show the fallback: a code without a text of its own, 0 included, is reported
// by number.
INSTANTIATE_TEST_SUITE_P(
    Codes, PipeErrorTexts,
    ::testing::Values(ErrorCase{1, "*** Error *** Invalid Function!\n"},
                      ErrorCase{3, "*** Error *** Pipe Not Opened - Path Not Found!\n"},
                      ErrorCase{5, "*** Error *** Access Denied!\n"},
                      ErrorCase{6, "*** Error *** Invalid Handle!\n"},
                      ErrorCase{8, "*** Error *** Insufficient Memory to Open Pipe!\n"},
                      ErrorCase{26, "*** Error *** Not DOS Disk!\n"},
                      ErrorCase{33, "*** Error *** Lock Violation!\n"},
                      ErrorCase{84, "*** Error *** Pipe Not Opened - Out of Structures!\n"},
                      ErrorCase{87, "*** Error *** Invalid Pipe Parameter!\n"},
                      ErrorCase{95, "*** Error *** Interrupt Waiting for Pipe!\n"},
                      ErrorCase{109, "*** Error *** Broken Pipe!\n"},
                      ErrorCase{121, "*** Error *** Time Out Waiting for Pipe!\n"},
                      ErrorCase{230, "*** Error *** Bad Pipe!\n"},
                      ErrorCase{231, "*** Error *** Pipe Busy!\n"},
                      ErrorCase{233, "*** Error *** Not Connected!\n"},
                      ErrorCase{234, "*** Unknown Pipe Error ***!\nError code: 234.\n"},
                      ErrorCase{0, "*** Unknown Pipe Error ***!\nError code: 0.\n"}));

// Feeds the text through a byte pipe and collects what the reader makes of it.
std::vector<std::string> linesOf(const std::string& input, std::size_t capacity) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  // Nothing reads until all input is written, so a case must fit in the pipe or this would block.
  // With the write end closed, the reader meets the end of input after the last byte.
  EXPECT_EQ(::write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(ends[1]);
  pipedemo::ConsoleLineReader reader(static_cast<platform::Handle>(ends[0]));
  std::vector<std::string> lines;
  std::vector<char> buffer(capacity);
  std::size_t length = 0;
  for (;;) {
    const pipedemo::LineResult r = reader.next(buffer.data(), capacity, &length);
    if (r == pipedemo::LineResult::End) break;
    if (r == pipedemo::LineResult::TooLong) {
      // The marker takes the line's place in the result, and reading goes on, so a case can show
      // that the following line comes through whole.
      lines.push_back("<too long>");
    } else {
      // A line is closed by a zero byte that length does not count, so the buffer holds at most
      // capacity - 1 characters.
      EXPECT_EQ(buffer[length], '\0');
      lines.emplace_back(buffer.data(), length);
    }
  }
  ::close(ends[0]);
  return lines;
}

struct LineCase {
  const char* name;
  std::string input;
  std::size_t capacity;
  std::vector<std::string> lines;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class ConsoleLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLines, AreReadAsText) {
  EXPECT_EQ(linesOf(GetParam().input, GetParam().capacity), GetParam().lines);
}

// Only the CR directly before the LF belongs to the line end, so "a\rb\r\r\n" keeps its first two.
// With capacity 10, nine characters fit and ten are too long. An empty line counts as a line,
// while empty input gives none.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ConsoleLines,
    ::testing::Values(
        LineCase{"LfAndCrLf", "* one\n3 TSO@E\r\n", 4096, {"* one", "3 TSO@E"}},
        LineCase{"EmptyLines", "\n\r\n", 4096, {"", ""}},
        LineCase{"LastLineWithoutLineEnd", "a\nlast", 4096, {"a", "last"}},
        LineCase{"CrInsideTheLine", "a\rb\r\r\n", 4096, {"a\rb\r"}},
        LineCase{"LongestLineFits", std::string(9, 'x') + "\r\n", 10, {std::string(9, 'x')}},
        LineCase{"TooLongLineSkippedWhole",
                 std::string(10, 'x') + "\nnext\n",
                 10,
                 {"<too long>", "next"}},
        LineCase{
            "LongerThanAReadBlock", std::string(1500, 'y') + "\n", 4096, {std::string(1500, 'y')}},
        LineCase{"NothingAtAll", "", 4096, {}}),
    [](const ::testing::TestParamInfo<LineCase>& p) { return p.param.name; });

}  // namespace
