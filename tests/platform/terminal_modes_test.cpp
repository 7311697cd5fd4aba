/*
 * Checks that a terminal mode change is undone however its holder ends: by leaving its scope, by a
 * signal, by DosExit or by a handler that exits. A forked child changes the slave end of a
 * pseudo-terminal and ends, and the parent then reads the mode through its own copy of the
 * descriptor. The keyboard test instead forks onto a new controlling terminal and gets the decoded
 * key back as an exit status.
 */
#include "platform/terminal_modes.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/process_exit.h"
#include "platform/signals.h"

using namespace platform;

namespace {

void echoOff(termios& mode) {
  mode.c_lflag &= static_cast<tcflag_t>(~ECHO);
}

bool echoing(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return (mode.c_lflag & ECHO) != 0;
}

class TerminalModes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
  }

  // Runs body in a child process and returns its wait status.
  template <typename Body>
  int inChild(Body body) {
    // The child inherits slave_, and both processes see the one terminal behind it, so the parent
    // can observe what the child left.
    pid_t pid = ::fork();
    if (pid == 0) {
      body();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  int master_ = -1;
  int slave_ = -1;
};

TEST_F(TerminalModes, AChangeLastsAsLongAsItsScope) {
  ASSERT_TRUE(echoing(slave_));
  {
    TerminalModeChange change(slave_, echoOff);
    EXPECT_FALSE(echoing(slave_));
  }
  EXPECT_TRUE(echoing(slave_));
}

TEST_F(TerminalModes, AnEndingSignalPutsTheModeBackFirst) {
  for (int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    int status = inChild([&] {
      TerminalModeChange change(slave_, echoOff);
      std::raise(signalNumber);
    });
    // The child must still die of the signal itself; putting the mode back may not turn that into
    // a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << signalNumber;
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_TRUE(echoing(slave_)) << "after signal " << signalNumber;
  }
}

TEST_F(TerminalModes, DosExitPutsTheModeBackAndEndsWithItsCode) {
  int status = inChild([&] {
    TerminalModeChange change(slave_, echoOff);
    DosExit(kExitProcess, 8);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 8);
  EXPECT_TRUE(echoing(slave_));
}

void endWithEight() {
  DosExit(kExitProcess, 8);
}

TEST_F(TerminalModes, AnAcceptedCtrlCRunsItsHandlerAndTheDefaultEndsTheProcess) {
  int status = inChild([&] {
    DosSetSigHandler(endWithEight, kSigActionAccept, kSignalCtrlC);
    TerminalModeChange change(slave_, echoOff);
    std::raise(SIGINT);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 8);
  EXPECT_TRUE(echoing(slave_));

  status = inChild([&] {
    DosSetSigHandler(endWithEight, kSigActionAccept, kSignalCtrlBreak);
    // Going back to the default must drop the accepted handler: were it still in place, the child
    // would exit with 8 instead of dying of SIGQUIT.
    DosSetSigHandler(nullptr, kSigActionDefault, kSignalCtrlBreak);
    std::raise(SIGQUIT);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGQUIT);
}

// The keyboard is the controlling terminal, so the key test runs in a child whose
// controlling terminal is a fresh pseudo-terminal.
int scanCodeOfTyped(const char* bytes) {
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    KeyboardPolling polling;
    // The child prints R after this flush, and the parent types nothing until it has read that;
    // bytes typed earlier could be flushed away and the child would poll forever.
    KbdFlushBuffer(kKeyboardHandle);
    ::write(STDOUT_FILENO, "R", 1);
    for (;;) {
      KeyData key{};
      KbdCharIn(&key, kIoNoWait, kKeyboardHandle);
      if (key.received) ::_exit(key.scanCode == kScanCodeEsc ? 1 : 2);
      ::usleep(1000);
    }
  }
  char ready = 0;
  while (ready != 'R' && ::read(master, &ready, 1) == 1) {
  }
  ::write(master, bytes, std::strlen(bytes));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Keyboard, EscIsScanCodeOneAndAnArrowKeyIsNot) {
  EXPECT_EQ(scanCodeOfTyped("\x1b"), 1);
  // An arrow key starts with the same byte 0x1b as Esc, so the answer 2 shows that the byte is not
  // taken for Esc when more follow.
  EXPECT_EQ(scanCodeOfTyped("\x1b[A"), 2);
  EXPECT_EQ(scanCodeOfTyped("x"), 2);
}

}  // namespace
