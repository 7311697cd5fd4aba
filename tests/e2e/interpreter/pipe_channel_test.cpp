// talvor on a named pipe: this test is the client that creates the pipe, starts talvor on it
// and runs one transaction per command line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "platform/named_pipe.h"
#include "tests/e2e/interpreter/e2e_paths.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

// Creates the pipe, forks the scripted interpreter onto it and then exchanges one message each way
// per command. The pid in talvor_ tells the fixture whether a child is still to be killed and
// reaped; whoever reaps it earlier sets -1. TALVOR_PIPE_DIR has to be set before the pipe is made
// and the child's environment is built, so that both ends use the scratch directory.
class PipeChannel : public testsupport::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    // The scratch directory is private (mode 0700), as a pipe directory must be.
    ::setenv("TALVOR_PIPE_DIR", dir_.c_str(), 1);
    ASSERT_EQ(platform::DosMakeNmPipe(kName, &pipe_, platform::kNpOpenMode, platform::kNpPipeMode,
                                      4096, 4096, 0),
              platform::kNoError);
    std::vector<std::string> environment =
        mergedEnvironment({"TALVOR_TEST_RC=4=5", "TALVOR_TEST_TRACE=" + path("trace")});
    // Built before the fork, so the child has nothing to do but execve. The pointers refer to the
    // strings in environment, which must stay unchanged until then.
    std::vector<char*> envp = pointersTo(environment);
    const std::string program = kScriptedTalvor;
    const std::vector<std::string> args = {kName};
    std::vector<char*> argv = argumentVector(program, args);
    talvor_ = ::fork();
    if (talvor_ == 0) {
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    // The child opens its end at some later moment, so connecting is retried every 10 ms; the
    // limit turns a child that failed to start into a failed test, and TearDown still runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (platform::DosConnectNmPipe(pipe_) != platform::kNoError) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "talvor never opened the pipe";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void TearDown() override {
    // kill(-1) would signal every process it may, so the value left after reaping must not get
    // through.
    if (talvor_ > 0) {
      ::kill(talvor_, SIGKILL);
      ::waitpid(talvor_, nullptr, 0);
    }
    ::unsetenv("TALVOR_PIPE_DIR");
    ScratchDir::TearDown();
  }

  std::string transact(const std::string& command) {
    char reply[4096];
    std::size_t got = 0;
    EXPECT_EQ(platform::DosTransactNmPipe(pipe_, command.data(), command.size(), reply,
                                          sizeof reply, &got),
              platform::kNoError)
        << command;
    // Nothing here terminates the buffer, so got sets the length.
    return std::string(reply, got);
  }

  // Closes the client's end and gives talvor's exit status.
  int closeAndWait() {
    // Closing comes first: waiting with the pipe open would block on a talvor still reading
    // commands.
    platform::closeNamedPipe(pipe_);
    int status = 0;
    ::waitpid(talvor_, &status, 0);
    talvor_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static constexpr const char* kName = "\\pipe\\talvor-e2e";
  platform::Hpipe pipe_ = 0;
  pid_t talvor_ = -1;
};

TEST_F(PipeChannel, EveryLineGetsExactlyOneReplyMessage) {
  // 0 is the return code and 5 the length of TSO@E.
  EXPECT_EQ(transact("3 TSO@E"), "0 5 ");
  EXPECT_EQ(transact("* a comment"), "OK\r\n");
  EXPECT_EQ(transact("  3 indented"), " ");
  // From here on function 4 is asked first, and its scripted 5 is what makes 3 X report a locked
  // keyboard.
  EXPECT_EQ(transact("-A"), "AUTOWSON: AutoWait is now ON.\r\n");
  EXPECT_EQ(transact("3 X"), "0 1 AWAITERR: Autowait ERROR, Keyboard is locked\r\n");
  EXPECT_EQ(transact("-E"), "NOECHOAV: Command -e not supported for piped output.\r\n");
  EXPECT_EQ(transact("?"), "CMDNTAVL: Command ? not supported for piped output.\r\n");
  EXPECT_EQ(transact("-P"), "CMDNTAVL: Command -P not supported for piped output.\r\n");
  EXPECT_EQ(transact("foo 1"), "INVALCMD: Unknown Command - FOO\r\n");
  EXPECT_EQ(transact("1"), "INSFPARM: Insufficient number of parameters included in command.\r\n");
  const std::string status = transact("-S");
  EXPECT_TRUE(status.starts_with("Data string delimiter currently: '\"' (Hex value: 22)\r\n"))
      << status;
  EXPECT_TRUE(status.ends_with("Pres. Space Size\r\n")) << status;
  EXPECT_TRUE(std::regex_match(
      transact("-W 1"), std::regex(R"(\d\d:\d\d:\d\d\.\d\d \d\d/\d\d/\d{4} TALVOR Resumes\r\n)")));
  EXPECT_EQ(closeAndWait(), 0) << "the client's close is the end of input";
}

TEST_F(PipeChannel, ExitEndsTalvorWithoutAReply) {
  EXPECT_EQ(transact("-V"), "TALVOR ver 1.00 for Linux, by the talvor project\r\n");
  char reply[4096];
  std::size_t got = 0;
  // Called directly, as transact expects success, while here the pipe ends without a reply.
  EXPECT_NE(platform::DosTransactNmPipe(pipe_, "EXIT", 4, reply, sizeof reply, &got),
            platform::kNoError);
  int status = 0;
  ::waitpid(talvor_, &status, 0);
  talvor_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  platform::closeNamedPipe(pipe_);
}

}  // namespace
}  // namespace e2e
