#include "platform/program_feed.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os_error.h"
#include "platform/poll_wait.h"

extern char** environ;

namespace platform {

namespace {

constexpr size_t kMaxOutput = 4096;

struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
};

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

pid_t spawn(const std::vector<std::string>& arguments, int input, int output, FedOutput kept,
            int* error) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  if (kept == FedOutput::None) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, output, 1);
  }
  if (kept == FedOutput::Both) {
    posix_spawn_file_actions_adddup2(&actions, output, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  *error = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return *error == 0 ? pid : -1;
}

}  // namespace

FedRun feedProgram(const std::vector<std::string>& argv, std::string_view input, int timeoutMs,
                   FedOutput kept) {
  FedRun run;
  Pipe in, out;
  if (argv.empty() || !in.open()) {
    run.error = argv.empty() ? "no program" : std::strerror(errno);
    return run;
  }
  if (!out.open()) {
    run.error = std::strerror(errno);
    closeFd(in.read);
    closeFd(in.write);
    return run;
  }
  int spawnError = 0;
  const pid_t pid = spawn(argv, in.read, out.write, kept, &spawnError);
  closeFd(in.read);
  closeFd(out.write);
  if (kept == FedOutput::None) closeFd(out.read);
  if (pid < 0) {
    closeFd(in.write);
    closeFd(out.read);
    run.end = spawnError == ENOENT ? FedEnd::NotFound : FedEnd::Failed;
    run.error = argv[0] + ": " + std::strerror(spawnError);
    return run;
  }
  // The text goes in while what the program says comes out, so that neither end waits for
  // the other; its end of the output says it has ended (or closed it). A write to a program
  // that has stopped reading fails with EPIPE: its SIGPIPE is held back and taken here.
  ::fcntl(in.write, F_SETFL, O_NONBLOCK);
  sigset_t pipeSignal, mask;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &mask);
  const int64_t deadline = monotonicMs() + timeoutMs;
  bool timedOut = false;
  while (out.read >= 0 || in.write >= 0) {
    const int64_t left = deadline - monotonicMs();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    if (in.write >= 0 && input.empty()) closeFd(in.write);
    if (out.read < 0 && in.write < 0) break;
    // A descriptor of -1 is left out of the poll.
    pollfd fds[2] = {{out.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
    if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) {
      char buffer[1024];
      const ssize_t n = ::read(out.read, buffer, sizeof buffer);
      if (n > 0) {
        const size_t room = kMaxOutput - std::min(kMaxOutput, run.output.size());
        run.output.append(buffer, std::min(static_cast<size_t>(n), room));
      } else if (n == 0 || errno != EINTR) {
        closeFd(out.read);
      }
    }
    if (in.write >= 0 && fds[1].revents != 0) {
      const ssize_t n = ::write(in.write, input.data(), input.size());
      if (n > 0) {
        input.remove_prefix(static_cast<size_t>(n));
      } else if (errno != EAGAIN && errno != EINTR) {
        closeFd(in.write);  // it does not read (any more): what it says tells why
      }
    }
  }
  closeFd(in.write);
  closeFd(out.read);
  sigset_t pending;
  sigpending(&pending);
  const timespec now{0, 0};
  if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&mask, SIGPIPE) != 1)
    ::sigtimedwait(&pipeSignal, nullptr, &now);
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  // It may still run with its output closed: it has until the deadline to end.
  int status = 0;
  while (!timedOut && retryInterrupted([&] { return ::waitpid(pid, &status, WNOHANG); }) == 0) {
    timedOut = monotonicMs() >= deadline;
    if (!timedOut) ::poll(nullptr, 0, 10);
  }
  if (timedOut) {
    ::kill(pid, SIGKILL);
    retryInterrupted([&] { return ::waitpid(pid, &status, 0); });
  }
  if (timedOut) {
    run.error = argv[0] + " did not end within " + std::to_string(timeoutMs / 1000) + " s";
  } else if (WIFEXITED(status)) {
    run.end = FedEnd::Exited;
    run.status = WEXITSTATUS(status);
  } else {
    run.error = argv[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return run;
}

}  // namespace platform
