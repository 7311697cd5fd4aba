#include "interpreter/ehllapi_executor.h"

#include <cstring>
#include <string>

#include "ehllapi/hllapi.h"
#include "interpreter/automation.h"
#include "tests/interpreter/interpreter_test.h"

using interpreter::ChannelKind;
using interpreter::runEhllapiCommand;
using testing_support::ReplyChannel;
using namespace std::string_literals;

namespace {

struct Outcome {
  // The interface's return code, or -1 for a line that was refused.
  std::int16_t status;
  std::vector<std::string> replies;
  std::string screen;
};

class Executor : public testing_support::InterpreterTest {
 protected:
  Outcome run(const std::string& line, ChannelKind kind = ChannelKind::File, bool autoWait = false,
              const std::string& protectedParameter = "", char delimiter = '"') {
    // A pipe needs a socket that keeps message boundaries, so that a test can tell one reply from
    // two.
    ReplyChannel out(kind == ChannelKind::Pipe ? SOCK_SEQPACKET : SOCK_STREAM);
    // The command splits the line in place, so it needs a writable copy. Copying at most 254
    // characters into the zeroed array keeps the ending zero; a longer line is cut.
    char text[255] = {};
    std::strncpy(text, line.c_str(), 254);
    const std::int16_t status =
        runEhllapiCommand(text, delimiter, protectedParameter, out.handle(), kind, autoWait);
    std::vector<std::string> replies = out.messages();
    if (kind != ChannelKind::Pipe) {
      // A byte stream keeps no boundaries: compare the text as a whole.
      std::string all;
      for (const std::string& r : replies) all += r;
      replies = all.empty() ? std::vector<std::string>{} : std::vector<std::string>{all};
    }
    return {status, replies, fakes::screenText()};
  }

  // For tests that expect exactly one call; a second one, such as a wait, fails the count.
  const fakes::HllapiCall& onlyCall() {
    EXPECT_EQ(fakes::hllapiCalls().size(), 1u);
    return fakes::hllapiCalls().back();
  }
};

// How a line is split into the data string, the length word and the position word.
struct SplitCase {
  const char* line;
  std::uint16_t function;
  std::string sent;
  // The length word as passed to the call. It also bounds sent(): "3 abc 2 7" sends just "ab",
  // while a length of 12 sends abc and nine zero bytes.
  std::uint16_t length;
  std::uint16_t position;
};

class ExecutorSplit : public Executor, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ExecutorSplit, SendsTheDataLengthAndPosition) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(run(c.line).status, 0);
  const fakes::HllapiCall& call = onlyCall();
  EXPECT_EQ(call.function, c.function);
  EXPECT_EQ(call.sent(), c.sent);
  EXPECT_EQ(call.length, c.length);
  EXPECT_EQ(call.position, c.position);
  EXPECT_EQ(call.capacity, interpreter::kDataAreaSize);
}

// A LENGTH or position token is read by its leading digits: "00012x" gives 12 and "0099y" gives
// 99. Without digits, the length is that of the data and the position is 0. A command with no data
// at all, such as "4", sends one blank, so its length is 1; a token that expands to nothing sends
// length 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, ExecutorSplit,
    ::testing::Values(
        SplitCase{"3 TSO@E", 3, "TSO@E", 5, 0}, SplitCase{"3 \"TSO TEST\"", 3, "TSO TEST", 8, 0},
        SplitCase{"sendkey \"TSO TEST\"", 3, "TSO TEST", 8, 0},
        // Two blanks before the delimiter: the blank separates, the delimiter is data.
        SplitCase{"3  \"abc\" def", 3, "\"abc\"", 5, 0},
        // An empty delimited string is a run of separators.
        SplitCase{"3 \"\" 5", 3, " 5", 2, 0},
        // Text right after the closing delimiter is the LENGTH token; x is no number.
        SplitCase{"3 \"abc\"x 4", 3, "abc", 3, 4}, SplitCase{"3 abc 2 7", 3, "ab", 2, 7},
        SplitCase{"3 abc len psp", 3, "abc", 3, 0},
        SplitCase{"3 abc 00012x 0099y", 3, "abc\0\0\0\0\0\0\0\0\0"s, 12, 99},
        SplitCase{"4", 4, " ", 1, 0}, SplitCase{"COPY_PS", 5, " ", 1, 0},
        SplitCase{"21 ", 21, " ", 1, 0}, SplitCase{"3 \\s4142\\", 3, "\x42\x41", 2, 0},
        SplitCase{"3 \\l1\\", 3, std::string("\x01\x00\x00\x00", 4), 4, 0},
        SplitCase{"3 \\c41\\", 3, "A", 1, 0}, SplitCase{"3 a\\b", 3, "a\\b", 3, 0},
        SplitCase{"3 \\S41\\", 3, "\\S41\\", 5, 0}, SplitCase{"3 $inp$", 3, "$inp$", 5, 0},
        SplitCase{"3 $INP$", 3, "", 0, 0}));

TEST_F(Executor, TheWaitStringIsSearchedForBeforeTheCommandIsIssued) {
  // The wait string may stand in delimiters or be the bare rest of the line, where its inner blank
  // is kept. Both forms must give the same two calls.
  for (const char* line : {"6 \"READY\" 5 0 \"READY NOW\"", "6 \"READY\" 5 0 READY NOW"}) {
    // Drops the calls of the line before, or the second round would count four.
    fakes::resetHllapi();
    run(line);
    const auto& calls = fakes::hllapiCalls();
    ASSERT_EQ(calls.size(), 2u) << line;
    // The added search comes first and looks for the wait string; the second call is the command
    // itself, with its own data and length 5.
    EXPECT_EQ(calls[0].function, HLLAPI_SEARCH_PS);
    EXPECT_EQ(calls[0].sent(), "READY NOW");
    EXPECT_EQ(calls[1].function, HLLAPI_SEARCH_PS);
    EXPECT_EQ(calls[1].sent(), "READY");
    EXPECT_EQ(calls[1].length, 5);
  }
}

TEST_F(Executor, TheProtectedParameterStandsForTheTokenButTheReportShowsTheLine) {
  // A nonzero code is needed here because plain success writes no report that could be looked at.
  fakes::scriptHllapi({{9}});
  Outcome o = run("3 x$INP$y", ChannelKind::File, false, "abc");
  EXPECT_EQ(onlyCall().sent(), "xabcy");
  EXPECT_EQ(o.status, 9);
  ASSERT_EQ(o.replies.size(), 1u);
  // The report quotes the line with $INP$ still in it, so the parameter's value "abc" does not
  // show in the output.
  EXPECT_EQ(o.replies[0], "EHLLAPI return code is 9, for command: 3 x$INP$y\r\n");
}

struct RefusalCase {
  const char* line;
  ChannelKind kind;
  std::string reply;
};

class ExecutorRefusal : public Executor, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ExecutorRefusal, RefusesWithoutCallingTheHost) {
  const RefusalCase& c = GetParam();
  // The 200-character parameter matters to the line with two tokens, which grows to 400 bytes and
  // passes the limit of 255. Lines without a token are not changed by it.
  Outcome o = run(c.line, c.kind, false, std::string(200, 'p'));
  EXPECT_EQ(o.status, -1);
  EXPECT_TRUE(fakes::hllapiCalls().empty());
  ASSERT_EQ(o.replies.size(), 1u);
  EXPECT_EQ(o.replies[0], c.reply);
  EXPECT_EQ(o.screen, "");
}

// A number can be refused in two ways: 65536 does not fit the 16-bit word, while 4097 and 65535 do
// fit but exceed the data area. 3 with an empty delimited string and nothing after it counts as
// missing data, though the same line followed by 5 is accepted in the table above.
INSTANTIATE_TEST_SUITE_P(
    Lines, ExecutorRefusal,
    ::testing::Values(
        RefusalCase{"foo 1", ChannelKind::File, "INVALCMD: Unknown Command - FOO\r\n"},
        RefusalCase{"Exit", ChannelKind::File, "INVALCMD: Unknown Command - EXIT\r\n"},
        RefusalCase{"200", ChannelKind::File, "INVALCMD: Unknown Command - 200\r\n"},
        RefusalCase{"16 x", ChannelKind::Pipe, "INVALCMD: Unknown Command - 16\r\n"},
        RefusalCase{"0 x", ChannelKind::File, "INVALCMD: Unknown Command - 0\r\n"},
        RefusalCase{"connect A", ChannelKind::File, "INVALCMD: Unknown Command - CONNECT\r\n"},
        // The blank before the delimiter belongs to FNUM and is shown.
        RefusalCase{"16 \"x\"", ChannelKind::File, "INVALCMD: Unknown Command - 16 \r\n"},
        // Numbers beyond 16 bits never wrap into a valid function (65539 would be 3).
        RefusalCase{"65539 x", ChannelKind::File, "INVALCMD: Unknown Command - 65539\r\n"},
        // Unknown comes first, also without data.
        RefusalCase{"bogus", ChannelKind::Pipe, "INVALCMD: Unknown Command - BOGUS\r\n"},
        RefusalCase{"1", ChannelKind::File,
                    "INSFPARM: Insufficient number of parameters included in command.\r\n"},
        RefusalCase{"3 \"\"", ChannelKind::Pipe,
                    "INSFPARM: Insufficient number of parameters included in command.\r\n"},
        RefusalCase{"3 $INP$$INP$", ChannelKind::File,
                    "DATALONG: Data string longer than 255 bytes after expansion.\r\n"},
        RefusalCase{"3 abc 65536", ChannelKind::File,
                    "NUMRANGE: Number out of range (0 to 65535): 65536\r\n"},
        RefusalCase{"3 abc 3 99999999999999999999", ChannelKind::Pipe,
                    "NUMRANGE: Number out of range (0 to 65535): 99999999999999999999\r\n"},
        RefusalCase{"8 x 4097 1", ChannelKind::File,
                    "LENLIMIT: Length 4097 exceeds the 4096-byte data area.\r\n"},
        RefusalCase{"34 x 65535 1", ChannelKind::Pipe,
                    "LENLIMIT: Length 65535 exceeds the 4096-byte data area.\r\n"}));

// At the keyboard the advice goes to the screen in place of the INSFPARM reply, so the output
// channel stays empty while the status is still -1.
TEST_F(Executor, MissingDataAtTheKeyboardIsAdvisedOnTheScreen) {
  Outcome o = run("1", ChannelKind::Device);
  EXPECT_EQ(o.status, -1);
  EXPECT_TRUE(o.replies.empty());
  EXPECT_EQ(o.screen,
            "The EHLLAPI interface requires additional parameters for this command.\r\n"
            "Please check the EHLLAPI reference documentation for more information.\r\n");
}

TEST_F(Executor, ALengthThatIsACountIsNoDataLengthAndPasses) {
  // PAUSE takes half-seconds in its length word.
  EXPECT_EQ(run("18 x 5000").status, 0);
  // 5000 would be over the 4096-byte data area if it were checked as a data length.
  EXPECT_EQ(onlyCall().length, 5000);
  fakes::resetHllapi();
  // Exactly the size of the data area is still accepted; 4097 is refused in the table above.
  EXPECT_EQ(run("8 x 4096 1").status, 0);
}

// The reply forms on files and at the keyboard.
struct ReportCase {
  const char* name;
  const char* line;
  // Return code, then the length and the data handed back; the last two may be absent.
  fakes::HllapiAnswer answer;
  std::string report;
};

class ExecutorReport : public Executor, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ExecutorReport, ComposesTheReport) {
  const ReportCase& c = GetParam();
  fakes::scriptHllapi({c.answer});
  for (ChannelKind kind : {ChannelKind::File, ChannelKind::Device}) {
    // The second kind must start with no recorded calls and a fresh answer, since the first run
    // has used up its own.
    fakes::resetHllapi();
    fakes::scriptHllapi({c.answer});
    Outcome o = run(c.line, kind);
    EXPECT_EQ(o.status, static_cast<std::int16_t>(c.answer.returnCode));
    // Success may write nothing at all, which is compared as an empty text.
    const std::string text = o.replies.empty() ? "" : o.replies[0];
    EXPECT_EQ(text, c.report) << c.name;
  }
}

// Without a LENGTH token the listing stops at the first zero byte, so AB\0D shows as AB. With
// LENGTH 4 all four bytes are listed: 24 for the heading line, 4 of data and 2 for CR LF make the
// 30. The count is the one given in the line, not the one returned: the case with 8 given and 3
// returned still lists eight bytes. COPY_PS with nothing back lists the single blank that was
// sent.
INSTANTIATE_TEST_SUITE_P(
    Forms, ExecutorReport,
    ::testing::Values(
        ReportCase{"unchanged success is silent", "3 TSO@E", {0}, ""},
        ReportCase{
            "nonzero code", "3 TSO@E", {5}, "EHLLAPI return code is 5, for command: 3 TSO@E\r\n"},
        ReportCase{"99 always shows its code",
                   "99 P 1 81",
                   {0, std::nullopt, std::nullopt},
                   "EHLLAPI return code is 0, for command: 99 P 1 81\r\n"},
        ReportCase{
            "changed length", "7", {0, 81, std::nullopt}, "EHLLAPI returned length data: 81\r\n"},
        ReportCase{"length 1 back is no change", "7", {0, 1, std::nullopt}, ""},
        ReportCase{"text listing",
                   "8 ____",
                   {0, std::nullopt, std::string("AB\0D", 4)},
                   "EHLLAPI returned data:\r\nAB\r\n"},
        ReportCase{"counted listing keeps zero bytes",
                   "8 ____ 4 1",
                   {0, std::nullopt, std::string("AB\0D", 4)},
                   std::string("EHLLAPI returned data:\r\nAB\0D\r\n", 30)},
        ReportCase{
            "length 0 before the call lists nothing", "8 $INP$", {0, std::nullopt, "XYZ"}, ""},
        ReportCase{"code, length and data together",
                   "34 ________ 8 2",
                   {2, 3, std::string("ABC\0\0\0\0\0", 8)},
                   "EHLLAPI return code is 2, for command: 34 ________ 8 2\r\n"
                   "EHLLAPI returned length data: 3\r\n"
                   "EHLLAPI returned data:\r\nABC\0\0\0\0\0\r\n"s},
        ReportCase{"COPY_PS lists its text always", "5", {0, std::nullopt, "READY "}, "READY \r\n"},
        ReportCase{"COPY_PS with nothing back", "5", {0}, " \r\n"}));

TEST_F(Executor, ACountedListingNeverReadsPastTheDataArea) {
  fakes::scriptHllapi({{0, std::nullopt, std::string(10, 'Z')}});
  // The count of 60000 is far beyond both the data area and the report, so the report has to be
  // cut at its full size.
  Outcome o = run("3 x 60000");
  ASSERT_EQ(o.replies.size(), 1u);
  EXPECT_EQ(o.replies[0].size(), interpreter::kReportSize);
  // 24 characters of heading line and the ten Z that were handed back.
  EXPECT_EQ(o.replies[0].substr(0, 34), "EHLLAPI returned data:\r\nZZZZZZZZZZ");
}

struct PipeCase {
  const char* line;
  bool autoWait;
  // One answer for each call in order; with autoWait the second one belongs to the wait.
  std::vector<fakes::HllapiAnswer> answers;
  std::string reply;
};

class ExecutorPipe : public Executor, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(ExecutorPipe, RepliesWithOneMessage) {
  const PipeCase& c = GetParam();
  fakes::scriptHllapi(c.answers);
  Outcome o = run(c.line, ChannelKind::Pipe, c.autoWait);
  ASSERT_EQ(o.replies.size(), 1u);
  EXPECT_EQ(o.replies[0], c.reply);
}

// A pipe reply is the return code, a blank, the length, a blank and then any data, so "3 TSO@E"
// gives "0 5 ". The length need not match the text: READY comes back after the length 1 of the
// blank that was sent, and AB\0D is cut to AB after a 4 unless LENGTH was given. A failed wait
// adds its text to the same message, because the client expects a single reply.
INSTANTIATE_TEST_SUITE_P(
    Forms, ExecutorPipe,
    ::testing::Values(
        PipeCase{"3 TSO@E", false, {{0}}, "0 5 "}, PipeCase{"3 TSO@E", true, {{0}, {0}}, "0 5 "},
        PipeCase{
            "3 TSO@E", true, {{0}, {5}}, "0 5 AWAITERR: Autowait ERROR, Keyboard is locked\r\n"},
        PipeCase{"3 TSO@E", false, {{9}}, "9 5 "},
        PipeCase{"99 P 1 81", false, {{0, 2, std::nullopt}}, "0 2 "},
        PipeCase{"5", false, {{0, std::nullopt, "READY"}}, "0 1 READY"},
        PipeCase{"8 ____", false, {{0, std::nullopt, std::string("AB\0D", 4)}}, "0 4 AB"},
        PipeCase{"8 ____ 4 1",
                 false,
                 {{0, std::nullopt, std::string("AB\0D", 4)}},
                 std::string("0 4 AB\0D", 8)}));

TEST_F(Executor, APipeReplyIsCutToTheReportBuffer) {
  // 5000 bytes of data are more than the report buffer takes. The code and length stand in front,
  // so the cut falls on the data and the client can still read them.
  fakes::scriptHllapi({{0, std::nullopt, std::string(5000, 'S')}});
  Outcome o = run("5", ChannelKind::Pipe);
  ASSERT_EQ(o.replies.size(), 1u);
  EXPECT_EQ(o.replies[0].size(), interpreter::kReportSize);
  EXPECT_EQ(o.replies[0].substr(0, 6), "0 1 SS");
}

TEST_F(Executor, AutoWaitRunsAfterTheCommandAndKeepsTheCommandsCode) {
  // The command gets 0 and the wait gets 4. The 4 must show only as the AWAITERR text, while the
  // status stays that of the command.
  fakes::scriptHllapi({{0}, {4}});
  Outcome o = run("3 TSO@E", ChannelKind::File, true);
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(fakes::hllapiCalls().size(), 2u);
  EXPECT_EQ(fakes::hllapiCalls()[1].function, HLLAPI_WAIT);
  ASSERT_EQ(o.replies.size(), 1u);
  EXPECT_EQ(o.replies[0], "AWAITERR: Autowait ERROR, Wait Timeout While in XCLOCK or XSYSTEM\r\n");
}

// The line's own call goes to the entry point that explains a failure on standard error; the
// searches of its wait string and AutoWait's WAIT, which the script did not write, do not.
TEST_F(Executor, OnlyTheLinesOwnCallIsExplained) {
  for (ChannelKind kind : {ChannelKind::File, ChannelKind::Pipe}) {
    fakes::resetHllapi();
    fakes::scriptHllapi({{24}, {0}, {1}, {1}});
    run("3 TSO@E 5 0 READY", kind, true);
    const auto& calls = fakes::hllapiCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].function, HLLAPI_SEARCH_PS);
    EXPECT_FALSE(calls[0].explained);
    EXPECT_FALSE(calls[1].explained);
    EXPECT_EQ(calls[2].function, HLLAPI_SENDKEY);
    EXPECT_TRUE(calls[2].explained);
    EXPECT_EQ(calls[3].function, HLLAPI_WAIT);
    EXPECT_FALSE(calls[3].explained);
  }
}

// Which return codes fail the line for TALVOR_STOP_ON_ERROR: any but 0, except a finished
// transfer's 3 and 4 and the status in CONVERT_POS_ROW_COL's position word.
TEST_F(Executor, AReturnCodeFailsTheLineUnlessItReportsSuccess) {
  struct Case {
    const char* line;
    std::uint16_t returnCode;
    bool failed;
  };
  const Case cases[] = {
      {"1 A", 0, false},  {"1 A", 3, true},        {"1 A", 4, true},        {"90 x", 3, false},
      {"90 x", 4, false}, {"91 x", 3, false},      {"91 x", 4, false},      {"90 x", 27, true},
      {"91 x", 5, true},  {"99 P 1 81", 0, false}, {"99 P 1 81", 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " answering " + std::to_string(c.returnCode));
    interpreter::takeLineFailed();
    fakes::resetHllapi();
    fakes::scriptHllapi({{c.returnCode}});
    run(c.line);
    EXPECT_EQ(interpreter::takeLineFailed(), c.failed);
  }
}

TEST_F(Executor, TheLineIsSplitInPlaceWithFnumUpperCased) {
  ReplyChannel out;
  char line[255] = "sendkey abc 3";
  runEhllapiCommand(line, '"', "", out.handle(), ChannelKind::File, false);
  // "sendkey" fills positions 0 to 6 and the blank at 7 becomes its ending zero, so the data
  // starts at 8. The blank after abc is overwritten in the same way, or the next comparison would
  // see "abc 3".
  EXPECT_STREQ(line, "SENDKEY");
  EXPECT_STREQ(line + 8, "abc");
}

}  // namespace
