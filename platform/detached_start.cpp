#include "platform/detached_start.h"
#include "platform/os_error.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   std::string* error) {
  std::vector<char*> argv;
  // These pointers borrow the strings in arguments, which must stay unchanged until posix_spawn
  // returns.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    *error = program + ": " + std::strerror(rc);
    return false;
  }
  // Without this wait an ended child would stay a zombie while the starter runs. pid is captured
  // by value because the thread outlives this call.
  std::thread([pid] {
    int status = 0;
    retryInterrupted([&] { return ::waitpid(pid, &status, 0); });
  }).detach();
  return true;
}

}  // namespace platform

namespace platform {

void closeInheritedDescriptors(int keep) {
  if (keep <= 2) {
    ::close_range(3, ~0U, 0);
    return;
  }
  if (keep > 3) ::close_range(3, static_cast<unsigned>(keep) - 1, 0);
  ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0);
}

}  // namespace platform
