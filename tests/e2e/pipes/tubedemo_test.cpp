// tubedemo and talvor as a user runs them: the keyboard and screen on a pseudo-terminal,
// standard output and standard error captured on their own.
#include "tests/support/shell_run.h"

#include "platform/named_pipe.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using e2e::ProgramRun;

const std::string kCrLf = "\r\n";

const std::string kUsage =
    "TUBEDEMO: Enter TUBEDEMO 'pipename', to start TALVOR.EXE, connect\r\n"
    "        it to that named pipe and prompt for commands.  The form of a\r\n"
    "        named pipe 'pipename' is '\\pipe\\user_supplied_name'.\r\n";

std::string banner(const std::string& pipe) {
  return "TUBEDEMO creates the named pipe " + pipe +
         ", starts TALVOR.EXE and\r\n"
         " sends commands and receives responses from TALVOR.  Enter \"closepipe\" to\r\n"
         " stop both TUBEDEMO and TALVOR.  See TALVOR.DOC for more information on\r\n"
         " TALVOR/EHLLAPI commands.\r\n";
}

// What tubedemo reports when none of its 20 tries to connect succeeds.
std::string everyTryFailed() {
  std::string reports;
  for (int i = 0; i < 20; ++i) reports += "*** Error *** Not Connected!\r\n";
  return reports;
}

class Tubedemo : public ::testing::Test {
 protected:
  static ProgramRun::Options options(const std::string& program = TALVOR) {
    ProgramRun::Options o;
    o.environment = {"TALVOR_PROGRAM=" + program, std::string("TALVOR_PIPE_DIR=") + PIPE_DIR};
    return o;
  }
  static std::vector<std::string> command(const std::string& pipe) { return {TUBEDEMO, pipe}; }

  // The talvor that tubedemo started, once tubedemo prompts; 0 when there is not exactly one.
  static pid_t startedTalvor(ProgramRun& run) {
    if (!run.waitScreen("ToPipe >>")) return 0;
    const std::vector<pid_t> started = run.children();
    return started.size() == 1 ? started[0] : 0;
  }

  // Types a line and waits for its whole round: the reply prompt, then the next prompt.
  static void exchange(ProgramRun& run, const std::string& line) {
    run.type(line + "\r");
    ASSERT_TRUE(run.waitScreen("FromPipe << ")) << run.screen();
    ASSERT_TRUE(run.waitScreen("\r\nToPipe >>")) << run.screen();
  }
};

TEST_F(Tubedemo, WrongCommandLinesGetTheUsageText) {
  const std::vector<std::vector<std::string>> lines = {
      {TUBEDEMO},
      {TUBEDEMO, "\\pipe\\a", "\\pipe\\b"},
      {TUBEDEMO, "\\pipe\\" + std::string(242, 'n')},  // 248 characters: too long for the block
  };
  for (const auto& argv : lines) {
    ProgramRun run(argv, options());
    EXPECT_EQ(run.exitStatus(), 2);
    EXPECT_EQ(run.output(), kUsage);
  }
}

TEST_F(Tubedemo, RelaysLinesAndRepliesUntilClosepipe) {
  const std::string pipe = "\\pipe\\tubeconv";
  ProgramRun run(command(pipe), options());
  ASSERT_TRUE(run.waitOutput(banner(pipe))) << run.output();
  ASSERT_TRUE(run.waitOutput("Connection made...\r\n")) << run.output();
  ASSERT_TRUE(run.waitScreen("ToPipe >>")) << run.screen();

  exchange(run, "* a comment");
  EXPECT_TRUE(run.waitOutput("OK\r\n"));
  exchange(run, "-E");
  EXPECT_TRUE(run.waitOutput("NOECHOAV: Command -e not supported for piped output.\r\n"));
  exchange(run, "?");
  EXPECT_TRUE(run.waitOutput("CMDNTAVL: Command ? not supported for piped output.\r\n"));
  exchange(run, "ClosePipe");
  EXPECT_TRUE(run.waitOutput("INVALCMD: Unknown Command - CLOSEPIPE\r\n")) << run.output();
  exchange(run, "#");
  run.type("closepipe and more\r");
  EXPECT_EQ(run.exitStatus(), 0);
  // Standard output holds tubedemo's messages and the replies, byte for byte; talvor adds
  // no banner or prompt of its own anywhere.
  const std::string afterConnection = run.output().substr(
      run.output().find("Connection made...\r\n") + std::strlen("Connection made...\r\n"));
  EXPECT_EQ(afterConnection,
            "OK\r\n"
            "NOECHOAV: Command -e not supported for piped output.\r\n"
            "CMDNTAVL: Command ? not supported for piped output.\r\n"
            "INVALCMD: Unknown Command - CLOSEPIPE\r\n"
            " ");
  std::string prompts = "ToPipe >>";
  for (int i = 0; i < 5; ++i) prompts += "FromPipe << \r\nToPipe >>";
  EXPECT_EQ(run.screen(), prompts);
}

TEST_F(Tubedemo, EhllapiRepliesHaveNoLineEndOfTheirOwn) {
  ProgramRun run(command("\\pipe\\tubehllapi"), options());
  ASSERT_TRUE(run.waitScreen("ToPipe >>"));
  const std::size_t before = run.output().size();
  exchange(run, "1 A");  // CONNECT_PS
  const std::string reply = run.output().substr(before);
  unsigned rc = 0;
  unsigned length = 0;
  int consumed = 0;
  ASSERT_EQ(std::sscanf(reply.c_str(), "%u %u %n", &rc, &length, &consumed), 2) << reply;
  EXPECT_EQ(reply[static_cast<std::size_t>(consumed) - 1], ' ');
  run.type("closepipe\r");
  EXPECT_EQ(run.exitStatus(), 0);
}

TEST_F(Tubedemo, AfterExitEveryLineGetsAnErrorAndThePromptsGoOn) {
  ProgramRun run(command("\\pipe\\tubeexit"), options());
  const pid_t talvor = startedTalvor(run);
  ASSERT_GT(talvor, 0);
  exchange(run, "EXIT");
  EXPECT_TRUE(run.waitOutput("*** Error *** Broken Pipe!\r\n"));
  // talvor has ended and tubedemo, still running, has reaped it: no zombie.
  EXPECT_TRUE(e2e::endsWithoutZombie(talvor));
  exchange(run, "* anyone there");
  EXPECT_TRUE(run.waitOutput("*** Error *** Broken Pipe!\r\n"));
  run.type("closepipe\r");
  EXPECT_EQ(run.exitStatus(), 0);
}

TEST_F(Tubedemo, AnEmptyLineEndsTalvorsInput) {
  ProgramRun run(command("\\pipe\\tubeempty"), options());
  ASSERT_TRUE(run.waitScreen("ToPipe >>"));
  exchange(run, "");
  exchange(run, "* x");
  EXPECT_TRUE(run.waitOutput("*** Error *** Broken Pipe!\r\n")) << run.output();
  run.type("closepipe\r");
  EXPECT_EQ(run.exitStatus(), 0);
}

TEST_F(Tubedemo, EndOfStandardInputEndsBothPrograms) {
  ProgramRun run(command("\\pipe\\tubeeof"), options());
  const pid_t talvor = startedTalvor(run);
  ASSERT_GT(talvor, 0);
  exchange(run, "* one");
  run.type("\x04");  // Ctrl+D: the end of input on a terminal
  EXPECT_EQ(run.exitStatus(), 0);
  const int ended = e2e::exitStatusOfOrphan(talvor);
  EXPECT_TRUE(ended == 0 || ended == e2e::kReapedByItsParent) << ended;
}

// A client killed in the middle of the conversation: talvor sees the end of its input and
// ends with status 0, writing nothing more anywhere.
TEST_F(Tubedemo, TalvorEndsCleanlyWhenItsClientDisappears) {
  char dir[] = "/tmp/tubedemo-cwd-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(dir), 0);
  ProgramRun run(command("\\pipe\\tubekill"), options());
  ASSERT_EQ(::chdir(old), 0);
  const pid_t talvor = startedTalvor(run);
  ASSERT_GT(talvor, 0);
  exchange(run, "* before");
  const std::string outputBefore = run.output();
  ::kill(run.pid(), SIGKILL);
  EXPECT_EQ(run.exitStatus(), -1);
  EXPECT_EQ(e2e::exitStatusOfOrphan(talvor), 0);
  EXPECT_EQ(run.output(), outputBefore);
  EXPECT_EQ(run.error(), "");
  EXPECT_EQ(::rmdir(dir), 0) << "nothing was written into the working directory";
}

// Installed side by side in bin (the library in lib), with no TALVOR_PROGRAM: tubedemo starts
// the talvor beside itself, not one in the current directory.
TEST_F(Tubedemo, FindsTalvorBesideItself) {
  char dir[] = "/tmp/tubedemo-installed-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string root = dir;
  const std::string installed = root + "/bin";
  ASSERT_EQ(std::system(("mkdir '" + installed + "' '" + root + "/lib' && cp '" + TUBEDEMO + "' '" +
                         TALVOR + "' '" + installed + "' && cp '" + EHLLAPI_LIBRARY + "' '" + root +
                         "/lib'")
                            .c_str()),
            0);
  ProgramRun::Options o;
  o.environment = {std::string("TALVOR_PIPE_DIR=") + PIPE_DIR};
  ::unsetenv("TALVOR_PROGRAM");
  ProgramRun run({installed + "/tubedemo", "\\pipe\\tubebeside"}, o);
  ASSERT_TRUE(run.waitScreen("ToPipe >>")) << run.output();
  exchange(run, "* beside");
  EXPECT_TRUE(run.waitOutput("OK\r\n")) << run.output();
  run.type("closepipe\r");
  EXPECT_EQ(run.exitStatus(), 0);
  std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(Tubedemo, AnswersHelpAndVersionWithoutMakingAPipe) {
  ProgramRun help({TUBEDEMO, "--help"}, options());
  EXPECT_EQ(help.exitStatus(), 0);
  EXPECT_EQ(help.output().rfind("Usage: tubedemo ", 0), 0u) << help.output();
  EXPECT_NE(help.output().find("tubedemo(1)"), std::string::npos) << "points to the manual";
  ProgramRun version({TUBEDEMO, "--version"}, options());
  EXPECT_EQ(version.exitStatus(), 0);
  EXPECT_EQ(version.output(), "tubedemo " TALVOR_VERSION "\n");
}

TEST_F(Tubedemo, ReportsATalvorThatCannotBeStarted) {
  ProgramRun run(command("\\pipe\\tubenostart"), options("/nonexistent/talvor"));
  EXPECT_EQ(run.exitStatus(), 8);
  EXPECT_EQ(run.output(),
            banner("\\pipe\\tubenostart") + "DosExecPgm failed with return code: 2\r\n");
  EXPECT_EQ(run.error(),
            "talvor cannot be started (error 2): tried TALVOR_PROGRAM=/nonexistent/talvor\n");
}

// Alone in a folder, with no TALVOR_PROGRAM and nothing on PATH: the message names each place
// talvor was looked for.
TEST_F(Tubedemo, NamesThePathsTriedForTalvor) {
  char dir[] = "/tmp/tubedemo-alone-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string alone = dir;
  ASSERT_EQ(std::system(("cp '" + std::string(TUBEDEMO) + "' " + alone).c_str()), 0);
  ProgramRun::Options o;
  o.environment = {std::string("TALVOR_PIPE_DIR=") + PIPE_DIR, "PATH=/nonexistent"};
  ::unsetenv("TALVOR_PROGRAM");
  ProgramRun run({alone + "/tubedemo", "\\pipe\\tubealone"}, o);
  EXPECT_EQ(run.exitStatus(), 8);
  EXPECT_EQ(run.error(), "talvor cannot be started (error 2): tried " + alone + "/talvor " +
                             "/nonexistent/talvor; TALVOR_PROGRAM is not set\n");
  std::system(("rm -rf '" + alone + "'").c_str());
}

TEST_F(Tubedemo, GivesUpWhenTalvorNeverConnects) {
  ProgramRun run(command("\\pipe\\tubesilent"), options("/bin/true"));
  EXPECT_EQ(run.exitStatus(), 1);
  EXPECT_EQ(run.output(), banner("\\pipe\\tubesilent") + everyTryFailed());
  EXPECT_EQ(run.error(),
            "TUBEDEMO: Unable to Connect to Named Pipe \\pipe\\tubesilent.  Program aborted.\r\n");
}

// A process that tubedemo did not start opens the pipe while tubedemo waits for its own talvor
// (here one that never comes): it is cut off, and tubedemo goes on waiting, every try a failed one.
TEST_F(Tubedemo, AProcessItDidNotStartCannotTakeOverThePipe) {
  ::setenv("TALVOR_PIPE_DIR", PIPE_DIR, 1);
  ProgramRun run(command("\\pipe\\tubeintruder"), options("/bin/true"));
  // Its first failed try: the pipe is made and listening.
  ASSERT_TRUE(run.waitOutput("*** Error *** Not Connected!\r\n")) << run.output();
  int intruder = -1;
  ASSERT_EQ(platform::openNamedPipe("\\pipe\\tubeintruder", true, &intruder), platform::kNoError);
  char buffer[16];
  std::size_t got = 1;
  EXPECT_EQ(platform::readNamedPipe(intruder, buffer, sizeof buffer, &got), platform::kNoError);
  EXPECT_EQ(got, 0U) << "the intruder is cut off";
  platform::closeNamedPipe(intruder);
  EXPECT_EQ(run.exitStatus(), 1);
  EXPECT_EQ(run.output(), banner("\\pipe\\tubeintruder") + everyTryFailed());
  EXPECT_EQ(
      run.error(),
      "TUBEDEMO: Unable to Connect to Named Pipe \\pipe\\tubeintruder.  Program aborted.\r\n");
}

TEST_F(Tubedemo, ReportsAPipeNameInUse) {
  ::setenv("TALVOR_PIPE_DIR", PIPE_DIR, 1);
  platform::Hpipe taken = 0;
  ASSERT_EQ(platform::DosMakeNmPipe("\\pipe\\tubetaken", &taken, platform::kNpOpenMode,
                                    platform::kNpPipeMode, 4096, 4096, 0),
            platform::kNoError);
  ProgramRun run(command("\\PIPE\\TubeTaken"), options());
  EXPECT_EQ(run.exitStatus(), 2);
  EXPECT_EQ(run.output(), banner("\\PIPE\\TubeTaken") + "*** Error *** Pipe Busy!\r\n");
  platform::closeNamedPipe(taken);
}

// Without a terminal: standard input from a file-like pipe, the screen nowhere.
TEST_F(Tubedemo, RefusesAConsoleLineTooLongForItsBuffer) {
  ProgramRun::Options o = options();
  o.terminal = false;
  o.input = std::string(4096, '*') + "\n* fits\nclosepipe\n";
  ProgramRun run(command("\\pipe\\tubelong"), o);
  EXPECT_EQ(run.exitStatus(), 0);
  EXPECT_NE(
      run.output().find("Connection made...\r\n"
                        "TUBEDEMO: Line not sent: a line may hold at most 4095 characters.\r\n"
                        "OK\r\n"),
      std::string::npos)
      << run.output();
}

// The pipe part in capitals: talvor opens the pipe for reading only and replies on its own
// standard output. Its end cannot write, so each transaction fails at once (no reply can ever
// come) instead of waiting forever.
TEST_F(Tubedemo, CapitalPipeNameGetsRepliesOnStandardOutput) {
  ProgramRun run(command("\\PIPE\\tubecaps"), options());
  const pid_t talvor = startedTalvor(run);
  ASSERT_GT(talvor, 0);
  exchange(run, "* to stdout");
  EXPECT_TRUE(run.waitOutputAnywhere("*** Error *** Broken Pipe!\r\n")) << run.output();
  EXPECT_TRUE(run.waitOutputAnywhere("OK\r\n")) << run.output();
  run.type("closepipe\r");
  EXPECT_EQ(run.exitStatus(), 0);
  const int ended = e2e::exitStatusOfOrphan(talvor);
  EXPECT_TRUE(ended == 0 || ended == e2e::kReapedByItsParent) << ended;
}

}  // namespace
