/*
 * Starts a program with its standard output and standard error on pipes, and its input on a
 * pseudo-terminal or a third pipe, then gathers what it writes. With a terminal, a holder process
 * leads the session, forks the program and sends back first its pid and later its wait status over
 * the report pipe. Reading goes through pump, which the text waits and exitStatus call, so the
 * collected strings grow only during those calls. The screen, output and error waits each keep a
 * position of their own, so successive waits on one stream match successive pieces of text.
 */
#include "tests/support/shell_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/program_run.h"

namespace e2e {

namespace {

constexpr auto kSafetyLimit = std::chrono::seconds(60);

void readInto(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

namespace {

// Standard input must already be in place when this is called. argv needs at least one element,
// since the first is the path to run and the rest are its arguments. The temporary pointer arrays
// live until the end of the execve expression, which is long enough.
[[noreturn]] void execProgram(const std::vector<std::string>& argv,
                              const ProgramRun::Options& options, int out, int err) {
  ::dup2(out, 1);
  ::dup2(err, 2);
  std::vector<std::string> environment = mergedEnvironment(options.environment);
  std::vector<std::string> rest(argv.begin() + 1, argv.end());
  ::execve(argv[0].c_str(), argumentVector(argv[0], rest).data(), pointersTo(environment).data());
  ::_exit(127);
}

}  // namespace

ProgramRun::ProgramRun(const std::vector<std::string>& argv, const Options& options) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) std::abort();

  if (options.terminal) {
    // The terminal's session leader is a holder that stays until the run is over, as a
    // user's shell does: the program's end alone does not hang the terminal up.
    int report[2];
    // Nothing is written to this pipe: closing its write end is the signal that lets the holder
    // go.
    int hold[2];
    if (::pipe(report) != 0 || ::pipe(hold) != 0) std::abort();
    holder_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (holder_ == 0) {
      // No echo of typed keys and no output processing: the screen shows exactly the
      // bytes the programs write.
      termios modes{};
      // The modes are changed before the program is forked, so it finds them in place when it
      // starts.
      if (::tcgetattr(0, &modes) == 0) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        ::tcsetattr(0, TCSANOW, &modes);
      }
      ::close(report[0]);
      ::close(hold[1]);
      // After this fork the holder closes its own write ends of the output pipes; otherwise they
      // could not hang up while it lives.
      const pid_t program = ::fork();
      if (program == 0) execProgram(argv, options, out[1], err[1]);
      ::close(out[1]);
      ::close(err[1]);
      int status = 0;
      (void)!::write(report[1], &program, sizeof program);
      while (::waitpid(program, &status, 0) < 0) {
      }
      (void)!::write(report[1], &status, sizeof status);
      char c;
      // Blocks until the test process closes the write end and read returns 0. The holder closed
      // its own copy of that end above, or it would keep itself waiting here.
      while (::read(hold[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(report[1]);
    ::close(hold[0]);
    report_fd_ = report[0];
    hold_fd_ = hold[1];
    // The holder writes the pid first and the status second, so this read has to come before the
    // one in exitStatus.
    if (::read(report_fd_, &pid_, sizeof pid_) != sizeof pid_) std::abort();
  } else {
    int in[2];
    if (::pipe(in) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();  // no controlling terminal: the screen is nowhere
      ::dup2(in[0], 0);
      execProgram(argv, options, out[1], err[1]);
    }
    ::close(in[0]);
    std::size_t done = 0;
    while (done < options.input.size()) {
      const ssize_t n = ::write(in[1], options.input.data() + done, options.input.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
  }
  ::close(out[1]);
  ::close(err[1]);
  output_fd_ = out[0];
  error_fd_ = err[0];
}

// The order matters: the program is killed and its status collected, then hold_fd_ is closed, and
// only then is the holder waited for. The holder exits only after that close, so waiting for it
// earlier would block forever.
ProgramRun::~ProgramRun() {
  if (status_ == -2 && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    exitStatus();
  }
  if (hold_fd_ >= 0) ::close(hold_fd_);
  if (holder_ > 0) {
    int status = 0;
    ::waitpid(holder_, &status, 0);
  }
  for (int fd : {terminal_, output_fd_, error_fd_, report_fd_})
    if (fd >= 0) ::close(fd);
}

void ProgramRun::type(const std::string& keys) {
  if (terminal_ >= 0) (void)!::write(terminal_, keys.data(), keys.size());
}

void ProgramRun::pump(int timeoutMs) {
  // poll ignores entries whose descriptor is negative and reports no events for them, so a missing
  // terminal or a stream closed earlier needs no special case.
  pollfd fds[3] = {{terminal_, POLLIN, 0}, {output_fd_, POLLIN, 0}, {error_fd_, POLLIN, 0}};
  if (::poll(fds, 3, timeoutMs) <= 0) return;
  if (fds[0].revents & POLLIN) readInto(terminal_, screen_);
  if (fds[1].revents & POLLIN) readInto(output_fd_, output_);
  if (fds[2].revents & POLLIN) readInto(error_fd_, error_);
  // A descriptor that only hangs up has nothing more to give.
  if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) {
    ::close(terminal_);
    terminal_ = -1;
  }
  // A pipe that has hung up but still holds data reports POLLIN too, so it stays open until a
  // later call finds it empty.
  if ((fds[1].revents & POLLHUP) && !(fds[1].revents & POLLIN)) {
    ::close(output_fd_);
    output_fd_ = -1;
  }
  if ((fds[2].revents & POLLHUP) && !(fds[2].revents & POLLIN)) {
    ::close(error_fd_);
    error_fd_ = -1;
  }
}

// On success from moves just past the match. With "ready ready" seen and from at 0, waiting for
// "ready" moves it to 5, and waiting again finds the second one at 6 and moves it to 11. On
// failure it stays put.
bool ProgramRun::waitFor(const std::string& text, std::string& seen, std::size_t& from) {
  const auto limit = std::chrono::steady_clock::now() + kSafetyLimit;
  for (;;) {
    const std::size_t at = seen.find(text, from);
    if (at != std::string::npos) {
      from = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() > limit) return false;
    // This comes after the search, so text that arrived with the last bytes before the streams
    // closed is still found.
    if (terminal_ < 0 && output_fd_ < 0 && error_fd_ < 0) return false;
    pump(100);
  }
}

bool ProgramRun::waitScreen(const std::string& text) {
  return waitFor(text, screen_, screenFrom_);
}
bool ProgramRun::waitOutput(const std::string& text) {
  return waitFor(text, output_, outputFrom_);
}
bool ProgramRun::waitError(const std::string& text) {
  return waitFor(text, error_, errorFrom_);
}

int ProgramRun::exitStatus() {
  // -2 means not yet collected. The result is kept because the status can be read or reaped only
  // once, and the destructor tests the same value.
  if (status_ != -2) return status_;
  int status = 0;
  if (report_fd_ >= 0) {
    // If no full report arrives, -1 stands in for the status; its low seven bits are set, so
    // WIFEXITED is false and the result is -1 as well.
    if (::read(report_fd_, &status, sizeof status) != sizeof status) status = -1;
  } else {
    while (::waitpid(pid_, &status, 0) < 0) {
    }
  }
  // Whatever the program wrote before its end (its children may keep the pipes open).
  for (int i = 0; i < 5; ++i) pump(20);
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return status_;
}

bool ProgramRun::waitOutputAnywhere(const std::string& text) {
  // A local position leaves outputFrom_ alone, so this search does not disturb later calls of
  // waitOutput.
  std::size_t from = 0;
  return waitFor(text, output_, from);
}

// The kernel keeps this list per thread, so it names the children started by the program's main
// thread. Once the process is gone the file cannot be opened and the result is empty.
std::vector<pid_t> ProgramRun::children() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
  std::vector<pid_t> pids;
  pid_t p;
  while (in >> p) pids.push_back(p);
  return pids;
}

int exitStatusOfOrphan(pid_t pid) {
  const auto limit = std::chrono::steady_clock::now() + kSafetyLimit;
  while (std::chrono::steady_clock::now() < limit) {
    int status = 0;
    // Until the process is handed over to this one, waitpid fails and the loop tries again every 5
    // ms; 0 means it is ours but still running.
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Not ours: either its parent is still there, or its parent has reaped it.
    if (r < 0 && ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0)
      return kReapedByItsParent;
    ::usleep(5000);
  }
  return kStillRunning;
}

// Only watches /proc and reaps nothing itself, so a process that stays a zombie makes this return
// false at the limit.
bool endsWithoutZombie(pid_t pid) {
  const auto limit = std::chrono::steady_clock::now() + kSafetyLimit;
  while (std::chrono::steady_clock::now() < limit) {
    if (::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0) return true;
    ::usleep(5000);
  }
  return false;
}

}  // namespace e2e
