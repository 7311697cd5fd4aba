// What the pipe tests share besides their private pipe directory (scratch_dir.h): peers in
// child processes, and waiting for a connection with a generous limit.
#pragma once

#include "platform/named_pipe.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

// Runs the body in a child process; its return value is the child's exit status.
inline pid_t runPeer(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

// The exit status of a child, -1 when it did not exit normally.
inline int exitStatusOf(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tries to connect until the peer has opened its end; gives up after a generous time.
inline platform::Os2Error connectEventually(platform::Hpipe pipe) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  platform::Os2Error rc;
  while ((rc = platform::DosConnectNmPipe(pipe)) == platform::kPipeNotConnected &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return rc;
}

}  // namespace testsupport
