#include "platform/user_file.h"
#include "platform/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr char kNotRegular[] = "not a regular file";

// Why the open failed. O_NOFOLLOW refuses a link in the last place only, and a pipe or device
// with nobody at its other end refuses a writer that will not wait for one.
std::string openFailure(const std::string& path, int error) {
  struct stat st {};
  if (error == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    return "a symbolic link (not followed)";
  }
  if (error == EISDIR || error == ENXIO) return kNotRegular;
  return std::strerror(error);
}

// Checks the file that was opened and makes it ready: private, emptied when asked, and
// blocking again. Empty when it may be written, else the reason.
std::string prepare(int fd, int flags, UserFileWrite how) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return kNotRegular;
  if (st.st_uid != ::geteuid()) return "owned by another user";
  if (::fchmod(fd, 0600) != 0) return std::strerror(errno);
  if (how == UserFileWrite::Empty && ::ftruncate(fd, 0) != 0) return std::strerror(errno);
  if (::fcntl(fd, F_SETFL, flags & O_APPEND) != 0) return std::strerror(errno);
  return "";
}

}  // namespace

int openUserFile(const std::string& path, UserFileWrite how, std::string* why) {
  // Not emptied at the open: only a file that passes the checks is emptied. Not blocking, so
  // that a pipe nobody reads is refused at once rather than waited on.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC |
                    (how == UserFileWrite::Append ? O_APPEND : 0);
  const int fd = retryInterrupted([&] { return ::open(path.c_str(), flags, 0600); });
  if (fd < 0) {
    *why = openFailure(path, errno);
    return -1;
  }
  *why = prepare(fd, flags, how);
  if (!why->empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::FILE* openUserStream(const std::string& path, UserFileWrite how, std::string* why) {
  const int fd = openUserFile(path, how, why);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, how == UserFileWrite::Append ? "a" : "w");
  if (stream == nullptr) {
    *why = std::strerror(errno);
    ::close(fd);
  }
  return stream;
}

bool makeUserFolders(const std::string& path, std::string* why) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (!folder.empty() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = folder + ": " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *why = path + ": not a folder";
    return false;
  }
  return true;
}

}  // namespace platform
