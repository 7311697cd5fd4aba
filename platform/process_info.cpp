#include "platform/process_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace platform {

std::string executableFolder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string_view whole(path, static_cast<std::size_t>(n));
  const std::size_t slash = whole.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(whole.substr(0, slash == 0 ? 1 : slash));
}

std::string processName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

pid_t parentProcess() {
  return ::getppid();
}

pid_t thisProcess() {
  return ::getpid();
}

bool journalStreamNames(const char* journalStream, dev_t device, ino_t inode) {
  if (journalStream == nullptr) return false;
  const std::string expected = std::to_string(device) + ":" + std::to_string(inode);
  return std::string_view(journalStream) == expected;
}

bool standardErrorIsJournal() {
  struct stat st {};
  if (::fstat(STDERR_FILENO, &st) != 0) return false;
  return journalStreamNames(std::getenv("JOURNAL_STREAM"), st.st_dev, st.st_ino);
}

}  // namespace platform
