/*
 * Runs a program on a new pseudo-terminal so that a test can type to it and collect what it
 * displays. The constructor forks the child and keeps the terminal's master side; output is then
 * gathered by readAvailable, so the stored screen grows only while a test calls screen or one of
 * the waits. waitForExit reaps the child and records that it did, and the destructor kills and
 * reaps a child that is still unrecorded.
 */
#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/program_run.h"

namespace e2e {

// The argument and environment arrays are built before the fork and point into strings that must
// stay unchanged until execve. The child leaves with 126 when its output file or directory cannot
// be set up, and with 127 when execve fails.
PtySession::PtySession(const PtyOptions& options) {
  std::vector<std::string> environment = mergedEnvironment(options.environment);
  environment.emplace_back("TERM=dumb");
  std::vector<char*> envp = pointersTo(environment);
  std::vector<char*> argv = argumentVector(options.program, options.args);
  winsize size{24, 80, 0, 0};
  // A terminal in line mode with echo, as a user's is, but without output processing, so
  // that the screen holds exactly the bytes the program wrote (typed keys echo as typed).
  termios mode{};
  ::cfmakeraw(&mode);
  // cfmakeraw cleared these flags. ICRNL turns a typed carriage return into the line feed that
  // completes a line under ICANON.
  mode.c_iflag |= ICRNL;
  mode.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  mode.c_cc[VINTR] = 0x03;
  mode.c_cc[VQUIT] = 0x1c;
  mode.c_cc[VEOF] = 0x04;
  mode.c_cc[VERASE] = 0x7f;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  pid_ = ::forkpty(&master_, nullptr, &mode, &size);
  if (pid_ == 0) {
    if (!options.standardOutputFile.empty()) {
      const int out =
          ::open(options.standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0) ::_exit(126);
      ::dup2(out, STDOUT_FILENO);
    }
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
      ::_exit(126);
    ::execve(options.program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
}

PtySession::~PtySession() {
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtySession::type(const std::string& keys) {
  if (master_ < 0) return;
  std::size_t done = 0;
  while (done < keys.size()) {
    const ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void PtySession::readAvailable(int timeoutMs) {
  // After hangUp there is nothing to read, so this only sleeps, which keeps the loop in
  // waitForExit from spinning.
  if (master_ < 0) {
    ::poll(nullptr, 0, timeoutMs);
    return;
  }
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
}

const std::string& PtySession::screen() {
  readAvailable(0);
  return screen_;
}

bool PtySession::waitForScreen(const std::string& text, std::size_t from,
                               std::chrono::seconds safetyTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + safetyTimeout;
  while (screen_.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    readAvailable(100);
  }
  return true;
}

int PtySession::waitForExit(std::chrono::seconds safetyTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + safetyTimeout;
  while (!exited_) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      // A child killed by SIGKILL, signal 9, gives 137.
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) return -1;
    // Reading while waiting drains the terminal; a child blocked on a full one could not reach its
    // end.
    readAvailable(50);
  }
  readAvailable(0);
  return exitStatus_;
}

termios PtySession::terminalMode() const {
  termios mode{};
  if (master_ >= 0) ::tcgetattr(master_, &mode);
  return mode;
}

void PtySession::hangUp() {
  if (master_ >= 0) ::close(master_);
  // With -1 here, later typing does nothing and the destructor does not close the descriptor
  // twice.
  master_ = -1;
}

}  // namespace e2e
