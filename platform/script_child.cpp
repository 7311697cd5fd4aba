#include "platform/script_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os_error.h"

extern char** environ;

namespace platform {

namespace {

struct Pair {
  int ours = -1, theirs = -1;
  bool open() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    ours = fds[0];
    theirs = fds[1];
    return true;
  }
  void close() {
    if (ours >= 0) ::close(ours);
    if (theirs >= 0) ::close(theirs);
    ours = theirs = -1;
  }
};

}  // namespace

std::optional<ScriptChild> startScriptChild(const std::vector<std::string>& argv,
                                            std::string* why) {
  if (argv.empty()) {
    *why = "no program";
    return std::nullopt;
  }
  Pair actions, output;
  if (!actions.open() || !output.open()) {
    *why = std::strerror(errno);
    actions.close();
    output.close();
    return std::nullopt;
  }
  // The second number for the same socket, so that a child may close one of them.
  int second = ::fcntl(actions.theirs, F_DUPFD_CLOEXEC, 3);
  if (second < 0) {
    *why = std::strerror(errno);
    actions.close();
    output.close();
    return std::nullopt;
  }
  // Everything the child needs is made before it starts: after fork() it may only call
  // what is safe in a copy of a process with threads.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "X3270INPUT=", 11) != 0 && std::strncmp(*e, "X3270OUTPUT=", 12) != 0)
      environment.emplace_back(*e);
  }
  environment.push_back("X3270INPUT=" + std::to_string(actions.theirs));
  environment.push_back("X3270OUTPUT=" + std::to_string(second));
  std::vector<char*> envp, args;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (std::string& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);
  const std::string failure = "exec(" + argv[0] + ") failed\n";
  sigset_t none;
  sigemptyset(&none);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(output.theirs, 1);
    ::dup2(output.theirs, 2);
    ::fcntl(actions.theirs, F_SETFD, 0);
    ::fcntl(second, F_SETFD, 0);
    ::signal(SIGPIPE, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvpe(args[0], args.data(), envp.data());
    ssize_t ignored = ::write(2, failure.data(), failure.size());
    (void)ignored;
    ::_exit(1);
  }
  const int forkError = errno;
  ::close(second);
  ::close(actions.theirs);
  ::close(output.theirs);
  if (pid < 0) {
    ::close(actions.ours);
    ::close(output.ours);
    *why = std::strerror(forkError);
    return std::nullopt;
  }
  return ScriptChild{pid, actions.ours, output.ours};
}

int waitScriptChild(pid_t pid) {
  int status = 0;
  if (retryInterrupted([&] { return ::waitpid(pid, &status, 0); }) < 0) return 1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace platform
