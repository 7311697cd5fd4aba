// talvor run on command files and on standard input redirected from a file.
#include <string>

#include "tests/e2e/interpreter/e2e_paths.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

using namespace std::string_literals;

namespace e2e {
namespace {

class CommandFile : public testsupport::ScratchDir {
 protected:
  RunResult talvor(std::vector<std::string> args, const std::string& stdinFile = "",
                   const char* program = kScriptedTalvor, std::vector<std::string> env = {}) {
    env.push_back("TALVOR_TEST_TRACE=" + path("trace"));
    env = testsupport::privateAgentEnvironment(path("pipes"), std::move(env));
    return runProgram({.program = program,
                       .args = std::move(args),
                       .standardInputFile = stdinFile,
                       .environment = env,
                       .workingDirectory = dir_});
  }
  std::string trace() const { return read("trace"); }
  static std::string fixture(const std::string& name) {
    return std::string(kFixtures) + "/" + name;
  }
};

TEST_F(CommandFile, RunsTheOptionFixtureSilentlyApartFromReplies) {
  RunResult r = talvor({fixture("options.tal")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardOutput, readFile(fixture("options.expected")));
  EXPECT_EQ(r.standardError, "");
  EXPECT_EQ(trace(), "3 1 0 A\n") << "one command reached the host; the line after EXIT did not";
}

// Uses the same expected file as the test above, so a change to the replies of one channel has to
// hold for the other.
TEST_F(CommandFile, StandardInputFromAFileIsAFileChannel) {
  RunResult r = talvor({}, fixture("options.tal"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardOutput, readFile(fixture("options.expected")))
      << "no prompt, no OK, no banner";
}

// The command for B is the unfinished last line; dropping the text left at the end of the file
// would lose the second call.
TEST_F(CommandFile, TheLastLineNeedsNoLineEnd) {
  RunResult r = talvor({fixture("no_final_line_end.tal")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(trace(), "3 1 0 A\n3 1 0 B\n");
}

TEST_F(CommandFile, ACrLfAcrossTheBlockBoundaryEndsTheLine) {
  // CR is byte 511, LF byte 512 of the file.
  const std::string line1 = "* " + std::string(252, 'x') + "\r\n";
  // The first line takes 2 + 252 + 2 = 256 bytes and this one 2 + 124 + 2 = 128. With the 127
  // bytes of line3 that makes 511, so the CR is the last byte of a 512-byte block and the LF opens
  // the next.
  const std::string line2 = "* " + std::string(124, 'x') + "\r\n";
  const std::string line3 = "3 " + std::string(125, 'y');
  // Guards the sum: if a line changed length, the CR LF would move off the boundary and the test
  // would pass without checking it.
  ASSERT_EQ((line1 + line2 + line3).size(), 511u);
  write("edge.tal", line1 + line2 + line3 + "\r\n3 NEXT\r\n");
  EXPECT_EQ(talvor({"edge.tal"}).exitCode, 0);
  // Both commands arrive whole, with no CR or LF in the data, and the command after the boundary
  // starts a line of its own.
  EXPECT_EQ(trace(), "3 125 0 " + std::string(125, 'y') + "\n3 4 0 NEXT\n");
}

// Lines ended by LF alone, as Linux editors and tools write them, do exactly what their CR LF
// twins do: in a command file, on standard input from a file and from a byte pipe. Replies,
// messages, the commands that reach the host and the command log are compared byte for byte.
TEST_F(CommandFile, LfOnlyLinesDoWhatTheirCrLfTwinsDo) {
  // Mixes comments, options, host commands, a wait, an indented line and an unknown option, then
  // puts a command after EXIT.
  const std::string crlf =
      "* a comment\r\n-L twin.qil\r\n-V\r\n3 \"LOGON DEMO@E\"\r\n-E\r\n3 B\r\n"
      "6 \"READY\" 5 0\r\n   3 not a command\r\n-Q\r\nEXIT\r\n3 AFTER\r\n";
  // Made from the CR LF text and not typed a second time, so the twins cannot drift apart.
  std::string lf;
  for (char c : crlf) {
    if (c != '\r') lf += c;
  }
  write("crlf.tal", crlf);
  write("lf.tal", lf);
  struct Outcome {
    RunResult run;
    std::string trace;
    std::string log;
  };
  // Runs one file in one of the three ways and gathers what can be compared. The trace and the log
  // are removed afterwards, so the next run cannot be judged by what this one left.
  auto outcome = [&](const std::string& way, const std::string& file) {
    RunResult r;
    if (way == "command file") r = talvor({file});
    if (way == "standard input") r = talvor({}, path(file));
    if (way == "byte pipe") {
      // The shell returns the status of the last program in a pipeline, so the exit code is
      // talvor's and not that of cat.
      r = talvor({"-c", "cat " + file + " | " + kScriptedTalvor}, "", "/bin/sh");
    }
    Outcome o{r, trace(), read("twin.qil")};
    std::filesystem::remove(path("trace"));
    std::filesystem::remove(path("twin.qil"));
    return o;
  };
  for (const std::string way : {"command file", "standard input", "byte pipe"}) {
    SCOPED_TRACE(way);
    const Outcome twin = outcome(way, "crlf.tal");
    const Outcome lfOnly = outcome(way, "lf.tal");
    // These three checks make sure the CR LF run did something; two runs that both did nothing
    // would compare equal below.
    EXPECT_EQ(twin.run.exitCode, 0);
    EXPECT_NE(twin.trace, "") << "commands reached the host";
    EXPECT_NE(twin.log, "") << "the log was written";
    EXPECT_EQ(lfOnly.run.exitCode, twin.run.exitCode);
    EXPECT_EQ(lfOnly.run.standardOutput, twin.run.standardOutput);
    EXPECT_EQ(lfOnly.run.standardError, twin.run.standardError);
    EXPECT_EQ(lfOnly.trace, twin.trace);
    EXPECT_EQ(lfOnly.log, twin.log);
  }
}

// TALVOR_WAIT_LIMIT: a wait string that never shows ends as Esc would after the limit, with a
// message, and the command is issued; the run goes on. Without it nothing changes (the
// default, a wait for ever, is checked at the keyboard, where Esc ends it).
TEST_F(CommandFile, AWaitLimitEndsAWaitForAStringThatNeverShows) {
  // The first line waits for the string NEVER before it sends A. TALVOR_TEST_RC=6=24 makes each
  // search, function 6, answer 24, the EHLLAPI code for a string not found, so the wait can end
  // only at the limit.
  write("wait.tal", "3 A 1 0 NEVER\r\n3 B\r\n");
  RunResult r =
      talvor({"wait.tal"}, "", kScriptedTalvor, {"TALVOR_WAIT_LIMIT=1", "TALVOR_TEST_RC=6=24"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.standardError.find("WAITTIME: Wait string not seen within 1 seconds: NEVER\r\n"),
            std::string::npos)
      << r.standardError;
  const std::string calls = trace();
  // The number of searches made within the limit depends on timing, so just the end of the trace
  // is compared: the last search, then A, sent in spite of the failed wait, then B.
  EXPECT_TRUE(calls.ends_with("6 5 24 NEVER\n3 1 0 A\n3 1 0 B\n")) << calls;
}

// TALVOR_STOP_ON_ERROR=1 ends the run with exit status 3 after the reply of the first failed
// line: a non-zero return code, a refused line, a wait string that ran out. Without it every
// line runs and the run ends with 0.
TEST_F(CommandFile, StopOnErrorEndsTheRunAtTheFirstFailedLine) {
  struct Case {
    const char* name;
    std::string commands;
    std::vector<std::string> env;
    std::string reply;  // the last reply written
    std::string calls;  // what reached the host
  };
  // A command that fails at the host is still in the trace: the first case ends with the call of
  // function 1, whose third number stays 0 although the scripted code is 9. A refused line makes
  // no call, so those cases end with A. In the last case A is sent after the wait runs out and the
  // run stops after it. Its reply is empty, which ends_with() accepts for any output.
  const std::vector<Case> cases = {
      {"a non-zero return code",
       "3 A\r\n1 A\r\n3 B\r\n",
       {"TALVOR_TEST_RC=1=9"},
       "EHLLAPI return code is 9, for command: 1 A\r\n",
       "3 1 0 A\n1 1 0 A\n"},
      {"a refused line",
       "3 A\r\nNOSUCH X\r\n3 B\r\n",
       {},
       "INVALCMD: Unknown Command - NOSUCH\r\n",
       "3 1 0 A\n"},
      {"an unknown option",
       "3 A\r\n-Q\r\n3 B\r\n",
       {},
       "For a list of available options and other help enter a '?'.\r\n",
       "3 1 0 A\n"},
      {"a wait string that ran out",
       "3 A 1 0 NEVER\r\n3 B\r\n",
       {"TALVOR_TEST_RC=6=24", "TALVOR_WAIT_LIMIT=1"},
       "",
       "3 1 0 A\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("stop.tal", c.commands);
    // The case's own settings apply to both runs. Without TALVOR_WAIT_LIMIT=1 the last case would
    // wait for ever even in the run that is not meant to stop.
    std::vector<std::string> env = c.env;
    RunResult free = talvor({"stop.tal"}, "", kScriptedTalvor, env);
    EXPECT_EQ(free.exitCode, 0) << "without the setting every line runs";
    EXPECT_TRUE(trace().ends_with("3 1 0 B\n")) << trace();
    // The first run did send B, so its trace has to go before the second run is checked for the
    // absence of B.
    std::filesystem::remove(path("trace"));

    env.push_back("TALVOR_STOP_ON_ERROR=1");
    RunResult stopped = talvor({"stop.tal"}, "", kScriptedTalvor, env);
    EXPECT_EQ(stopped.exitCode, 3);
    EXPECT_TRUE(stopped.standardOutput.ends_with(c.reply)) << stopped.standardOutput;
    EXPECT_NE(stopped.standardError.find("STOPPING: The run ends at the first failed line "
                                         "(TALVOR_STOP_ON_ERROR=1).\r\n"),
              std::string::npos)
        << stopped.standardError;
    const std::string calls = trace();
    EXPECT_TRUE(calls.ends_with(c.calls)) << calls;
    EXPECT_EQ(calls.find("3 1 0 B"), std::string::npos) << "nothing after the failed line";
    std::filesystem::remove(path("trace"));
  }
}

// A transfer that finished (3, or 4 with segmented records) is no failed line; one that did
// not (27, cancelled) is.
TEST_F(CommandFile, StopOnErrorTakesAFinishedTransferAsSuccess) {
  write("transfers.tal", "90 PUT x\r\n91 GET y\r\n3 B\r\n");
  RunResult done = talvor({"transfers.tal"}, "", kScriptedTalvor,
                          {"TALVOR_TEST_RC=90=3,91=4", "TALVOR_STOP_ON_ERROR=1"});
  EXPECT_EQ(done.exitCode, 0) << done.standardError;
  EXPECT_TRUE(trace().ends_with("3 1 0 B\n")) << trace();
  std::filesystem::remove(path("trace"));

  RunResult cancelled = talvor({"transfers.tal"}, "", kScriptedTalvor,
                               {"TALVOR_TEST_RC=90=27", "TALVOR_STOP_ON_ERROR=1"});
  EXPECT_EQ(cancelled.exitCode, 3);
  EXPECT_EQ(trace().find("91 "), std::string::npos) << trace();
}

// A value that cannot be used counts as not set: the run goes on and ends with 0. Both variables
// are reported, in this order, and the message gives the range for the limit.
TEST_F(CommandFile, ABadAutomationValueIsNamedAndLeftOut) {
  write("one.tal", "3 A\r\n");
  RunResult r = talvor({"one.tal"}, "", kScriptedTalvor,
                       {"TALVOR_WAIT_LIMIT=soon", "TALVOR_STOP_ON_ERROR=yes"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardError,
            "ENVERROR: TALVOR_WAIT_LIMIT=soon is not a number of seconds from 1 to 86400; wait "
            "strings have no limit.\r\nENVERROR: TALVOR_STOP_ON_ERROR=yes is neither 1 nor 0; "
            "every line is run.\r\n");
}

// The line has 300 characters. The first 254 are "3 " and 252 z, which go to the host; the other
// 46 are read as a line of their own and refused, with the name shown in capitals.
TEST_F(CommandFile, ALongLineIsCutAt254Characters) {
  write("long.tal", "3 " + std::string(298, 'z') + "\r\n");
  RunResult r = talvor({"long.tal"});
  EXPECT_EQ(trace(), "3 252 0 " + std::string(252, 'z') + "\n");
  EXPECT_EQ(r.standardOutput, "INVALCMD: Unknown Command - " + std::string(46, 'Z') + "\r\n");
}

// --help and --version answer on standard output and end with 0; any other argument that
// looks like an option is still a command file.
TEST_F(CommandFile, HelpAndVersionAreAnsweredAndOtherDashedNamesAreFiles) {
  RunResult help = talvor({"--help"}, "", kTalvor);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.standardOutput.starts_with("Usage: talvor ")) << help.standardOutput;
  EXPECT_NE(help.standardOutput.find("talvor(1)"), std::string::npos) << "points to the manual";
  EXPECT_EQ(help.standardError, "");
  RunResult version = talvor({"--version"}, "", kTalvor);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.standardOutput, "talvor " TALVOR_VERSION "\n");
  write("-h", "3 \"FROM A DASHED FILE\"\r\n");
  RunResult dashed = talvor({"-h"});
  EXPECT_EQ(dashed.exitCode, 0);
  EXPECT_EQ(dashed.standardError, "");
  EXPECT_EQ(trace(), "3 18 0 FROM A DASHED FILE\n");
}

// A name that looks like an option and names no file fails as any missing file does, and
// standard error says where the help is; a missing file of another name gets no such hint.
TEST_F(CommandFile, AMissingDashedNameHintsAtTheHelp) {
  struct Case {
    std::string name;
    std::string hint;
  };
  const Case cases[] = {
      {"-h",
       "HELPHINT: -h is no option of talvor: talvor --help shows the help, ./-h opens a "
       "file of that name.\r\n"},
      {"--verbose",
       "HELPHINT: --verbose is no option of talvor: talvor --help shows the help, "
       "./--verbose opens a file of that name.\r\n"},
      {"nope.tal", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = talvor({c.name}, "", kTalvor);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.standardError,
              "OPNERROR: Can't open " + c.name + ".  OS/2 error code: 2.\r\n" + c.hint);
    EXPECT_EQ(r.standardOutput, "  File Not Found.\r\n");
  }
}

// The message with the error number goes to standard error and its explanation to standard output,
// so each stream is compared by itself.
TEST_F(CommandFile, AMissingFileIsExplained) {
  RunResult r = talvor({"nope.tal"}, "", kTalvor);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.standardError, "OPNERROR: Can't open nope.tal.  OS/2 error code: 2.\r\n");
  EXPECT_EQ(r.standardOutput, "  File Not Found.\r\n");
}

// On Linux a directory can be opened for reading and fails only when it is read, so a successful
// open is not enough to accept the name. The expected result is OS/2 error 5, access denied.
TEST_F(CommandFile, ADirectoryIsNoCommandFile) {
  RunResult r = talvor({dir_}, "", kTalvor);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.standardError, "OPNERROR: Can't open " + dir_ + ".  OS/2 error code: 5.\r\n");
  EXPECT_EQ(r.standardOutput, "  File Access Denied.\r\n");
}

// Only the start of the message is compared, so the error number for a missing pipe is left open.
TEST_F(CommandFile, APipeThatDoesNotExistFailsLikeAFile) {
  RunResult r = talvor({"\\pipe\\nosuch"}, "", kTalvor);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(
      r.standardError.starts_with("OPNERROR: Can't open \\pipe\\nosuch.  OS/2 error code: "))
      << r.standardError;
}

// A backslash is an ordinary character in a Linux file name, so this is one file whose name
// contains \pipe\. It must be read as a file, with the replies on standard output and its content
// unchanged.
TEST_F(CommandFile, AFileWhosePathContainsThePipeWordGetsNoReplies) {
  const std::string name = "dir\\pipe\\cmds.tal";
  const std::string content = "-V\r\n3 A\r\n";
  write(name, content);
  RunResult r = talvor({name});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardOutput, "TALVOR ver 1.00 for Linux, by the talvor project\r\n");
  EXPECT_EQ(read(name), content) << "replies never go into a command file";
}

// missing.tal does not exist, so an attempt to open it would show up in the result.
TEST_F(CommandFile, OnlyTheFirstArgumentCounts) {
  write("a.tal", "-V\r\n");
  RunResult r = talvor({"a.tal", "missing.tal"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardOutput, "TALVOR ver 1.00 for Linux, by the talvor project\r\n");
}

// The log keeps the lines between the two -L commands that can be run again. 3 A is there although
// it returned 9, and so is the comment, but the unknown foo and the closing -L are left out.
TEST_F(CommandFile, TheLogCanBeRunAsACommandFile) {
  write("first.tal", "-L session.qil\r\n3 A\r\n* note\r\nfoo\r\n-L\r\n3 B\r\n");
  RunResult r = talvor({"first.tal"}, "", kScriptedTalvor, {"TALVOR_TEST_RC=3=9"});
  EXPECT_EQ(r.standardOutput,
            "VALOGOPN: Commands being logged to file session.qil\r\n"
            "EHLLAPI return code is 9, for command: 3 A\r\n"
            "INVALCMD: Unknown Command - FOO\r\n"
            "LOGFLCLO: Log file now closed.\r\n"
            "EHLLAPI return code is 9, for command: 3 B\r\n");
  EXPECT_EQ(read("session.qil"), "3 A\r\n* note\r\n");
  // The first run also sent A and B, so its trace must go before the replay is checked. B came
  // after the log was closed and is not replayed.
  std::filesystem::remove(path("trace"));
  EXPECT_EQ(talvor({"session.qil"}).exitCode, 0);
  EXPECT_EQ(trace(), "3 1 0 A\n");
}

// The -S after the failed -L shows that logging stayed off. TALVOR_TEST_RC=10=9 makes the session
// query, function 10, fail, which gives the line about no host sessions.
TEST_F(CommandFile, ALogThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  write("log.tal", "-L /nonexistent/dir/x.qil\r\n-S\r\n-V\r\n");
  RunResult r = talvor({"log.tal"}, "", kScriptedTalvor, {"TALVOR_TEST_RC=10=9"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardOutput,
            "INVLGOPN: Can't open /nonexistent/dir/x.qil\r\n"
            "Data string delimiter currently: '\"' (Hex value: 22)\r\n"
            "Command Echo is Off\r\nAutoWait is Off\r\nCommand Logging is Off\r\n"
            "No host sessions are currently available.\r\n"
            "TALVOR ver 1.00 for Linux, by the talvor project\r\n");
}

// A log name that is a link is refused; the reply is INVLGOPN and standard error says why.
TEST_F(CommandFile, ALogThatIsALinkIsRefusedWithTheReason) {
  write("theirs", "theirs\n");
  std::filesystem::create_symlink(path("theirs"), path("link.qil"));
  write("log.tal", "-L link.qil\r\n3 A\r\n");
  RunResult r = talvor({"log.tal"});
  EXPECT_EQ(r.standardOutput, "INVLGOPN: Can't open link.qil\r\n");
  EXPECT_EQ(r.standardError, "LOGERROR: link.qil: a symbolic link (not followed)\r\n");
  EXPECT_EQ(read("theirs"), "theirs\n");
}

TEST_F(CommandFile, BinaryAndZeroBytesAndVeryLongLinesDoNoHarm) {
  std::string bytes;
  // 131 is odd, so each run of 256 steps goes through all byte values once, in a mixed order that
  // starts 7, 138, 13. Zero bytes, CR and LF therefore turn up all through the 20000 bytes.
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
  // Adds a line of 5000 zero bytes and a log name of 3000 characters, both far over the 254 a line
  // may have. The reply to the closing -V proves that reading got to the end.
  bytes += "\r\n3 "s + std::string(5000, '\0') + "\r\n-L " + std::string(3000, 'n') + "\r\n-V\r\n";
  write("junk.tal", bytes);
  RunResult r = talvor({"junk.tal"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.standardError, "") << "no sanitizer report";
  EXPECT_TRUE(r.standardOutput.ends_with("TALVOR ver 1.00 for Linux, by the talvor project\r\n"));
}

// A plain number is taken as milliseconds and the form with h and m as a time of day length, here
// zero. The text after "Resuming at" is left out of the comparison because it changes from run to
// run.
TEST_F(CommandFile, TimedWaitsWriteTheirProgressAndClosingLines) {
  write("wait.tal", "-W 1\r\n-W 00h00m00\r\n-W xyz\r\n");
  RunResult r = talvor({"wait.tal"});
  EXPECT_EQ(r.exitCode, 0);
  const std::string& out = r.standardOutput;
  EXPECT_NE(out.find("Waiting approximately 1 milliseconds....\r\nResuming at "), std::string::npos)
      << out;
  EXPECT_NE(
      out.find(
          "TALVOR will wait approximately 0 milliseconds (00 hours, 00 minutes, 00 seconds)\r\n"),
      std::string::npos);
  EXPECT_TRUE(out.ends_with("INVLWAIT: The wait value is invalid: xyz\r\n"));
}

TEST_F(CommandFile, TheHelpPagesFollowEachOtherWithoutAPause) {
  write("help.tal", "?\r\n-C\r\n");
  RunResult r = talvor({"help.tal"});
  EXPECT_EQ(r.exitCode, 0);
  // ESC [2J clears the screen. That it follows the prompt directly shows that no Enter was waited
  // for between the pages.
  EXPECT_NE(r.standardOutput.find("--- Press Enter to continue --- \r\n\x1b[2J"),
            std::string::npos);
  EXPECT_NE(r.standardOutput.find("COPY_STR_TO_PS.....15"), std::string::npos);
}

}  // namespace
}  // namespace e2e
