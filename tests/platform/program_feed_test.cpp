#include "platform/program_feed.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

namespace platform {
namespace {

TEST(FeedProgram, TheTextGoesInAndWhatItSaysComesBack) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::string input;
    FedEnd end;
    int status;
    std::string output;
  } cases[] = {
      {"echoed", {"cat"}, "screen\nline two\n", FedEnd::Exited, 0, "screen\nline two\n"},
      {"standard error and status",
       {"sh", "-c", "cat >/dev/null; echo 'lp: no printer' >&2; exit 3"},
       "x",
       FedEnd::Exited,
       3,
       "lp: no printer\n"},
      // One that reads nothing: a megabyte for a pipe that closes is no hang.
      {"reads nothing",
       {"sh", "-c", "exec 0<&-; echo gone"},
       std::string(1 << 20, 'x'),
       FedEnd::Exited,
       0,
       "gone\n"},
      {"not installed", {"talvor-no-such-program"}, "x", FedEnd::NotFound, 0, ""},
  };
  for (const Case& c : cases) {
    FedRun run = feedProgram(c.argv, c.input, 30000);
    EXPECT_EQ(run.end, c.end) << c.name << ": " << run.error;
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
  }
}

TEST(FeedProgram, AProgramThatDoesNotEndIsKilledAtTheTimeOut) {
  FedRun run = feedProgram({"sleep", "600"}, "", 100);
  EXPECT_EQ(run.end, FedEnd::Failed);
  EXPECT_EQ(run.error, "sleep did not end within 0 s");
}

TEST(FeedProgram, TheProgramHasNoSignalBlockedNorSigpipeIgnored) {
  sigset_t blocked, old;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &old), 0);
  struct sigaction ignore {
  }, was{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &was), 0);
  FedRun run = feedProgram({"grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"}, "", 30000);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGPIPE, &was, nullptr);
  ASSERT_EQ(run.end, FedEnd::Exited) << run.error;
  EXPECT_NE(run.output.find("SigBlk:\t0000000000000000"), std::string::npos) << run.output;
  // SIGPIPE is signal 13: bit 0x1000 of the mask.
  const size_t ignored = run.output.find("SigIgn:\t");
  ASSERT_NE(ignored, std::string::npos);
  EXPECT_EQ(std::stoull(run.output.substr(ignored + 8, 16), nullptr, 16) & 0x1000, 0u)
      << run.output;
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// What is kept of the output: standard output alone leaves standard error out, and with
// nothing kept a program whose child holds its output open (as a clipboard owner does) ends
// the run when it ends itself.
TEST(FeedProgram, KeepsTheOutputAsked) {
  FedRun out =
      feedProgram({"sh", "-c", "cat; echo err >&2"}, "text", 30000, FedOutput::StandardOutput);
  EXPECT_EQ(out.end, FedEnd::Exited) << out.error;
  EXPECT_EQ(out.output, "text");
  FedRun none = feedProgram({"sh", "-c", "cat >/dev/null; sleep 90 & echo gone"}, "text", 60000,
                            FedOutput::None);
  EXPECT_EQ(none.end, FedEnd::Exited) << none.error;
  EXPECT_EQ(none.output, "");
}

}  // namespace
}  // namespace platform
