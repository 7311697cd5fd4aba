/*
 * Runs a program to its end or to a time limit and collects what it wrote and how it ended.
 * runProgram prepares arguments and environment, forks, and has the child execute the program with
 * both outputs on pipes. The parent reads the pipes through poll until both close or time runs
 * out, then reaps the child.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace e2e {

// The pointers lead into program and args, so both must outlive the result; execve finds the end
// by the closing null.
std::vector<char*> argumentVector(const std::string& program,
                                  const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& additions) {
  std::vector<std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // Whole names are compared, so an addition PATH=/x replaces PATH=/bin but leaves PATHS=1
    // alone.
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& a : additions) replaced |= a.substr(0, a.find('=')) == name;
    if (!replaced) all.push_back(entry);
  }
  all.insert(all.end(), additions.begin(), additions.end());
  return all;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

RunResult runProgram(const RunOptions& options) {
  RunResult result;
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return result;
  std::vector<std::string> environment = mergedEnvironment(options.environment);
  std::vector<char*> envp = pointersTo(environment);
  std::vector<char*> argv = argumentVector(options.program, options.args);

  const pid_t pid = ::fork();
  // Exit status 126 means that the input or directory could not be set up, 127 that execve failed.
  if (pid == 0) {
    ::setsid();
    const char* input =
        options.standardInputFile.empty() ? "/dev/null" : options.standardInputFile.c_str();
    const int in = ::open(input, O_RDONLY);
    if (in < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
      ::_exit(126);
    ::execve(options.program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);

  const auto deadline = std::chrono::steady_clock::now() + options.safetyTimeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.standardOutput, &result.standardError};
  int open = 2;
  // End of file arrives once every write end is closed, which is why the parent has closed its own
  // copies by now. Watching both pipes together keeps the child from blocking on one full pipe
  // while the parent waits on the other.
  while (open > 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    // The limit of 200 ms brings the loop back to the deadline check even when the child is
    // silent.
    if (::poll(fds, 2, 200) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe can stay in its slot.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
  return result;
}

}  // namespace e2e
