/*
 * Reads the first line of a small file private to the user and wipes its working copies of the
 * content. readSecretFile checks the file once it is open, reads it up to a limit and cuts the
 * line; wipeSecret clears a string for it and for callers.
 */
#include "platform/secret_file.h"
#include "platform/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kMaxSecret = 1024;

}  // namespace

bool readSecretFile(const std::string& path, std::string* secret, std::string* error) {
  const int fd =
      retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); });
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asked of the descriptor, so the file checked is the file read even if the path changes
  // meanwhile.
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)) {
    *error = path + " must be a file of your own that only you can read (mode 0600 or 0400)";
    ::close(fd);
    return false;
  }
  // The extra byte tells a line of exactly 1024 bytes from a longer one.
  char buffer[kMaxSecret + 1];
  std::size_t size = 0;
  while (ok && size < sizeof buffer) {
    const ssize_t n =
        retryInterrupted([&] { return ::read(fd, buffer + size, sizeof buffer - size); });
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    size += std::size_t(n);
  }
  ::close(fd);
  std::string text(buffer, size);
  ::explicit_bzero(buffer, sizeof buffer);
  if (!ok) {
    *error = path + ": " + std::strerror(errno);
    wipeSecret(text);
    return false;
  }
  // Stopping at either character also handles "\r\n" endings. An empty first line gives an empty
  // secret and still succeeds.
  std::size_t end = text.find_first_of("\r\n");
  if (end == std::string::npos && size > kMaxSecret) {
    *error = path + " holds more than 1024 bytes on its first line";
    wipeSecret(text);
    return false;
  }
  secret->assign(text, 0, end == std::string::npos ? text.size() : end);
  wipeSecret(text);
  return true;
}

// The bytes are overwritten before clear, which sets the size to zero. A plain memset might be
// optimized away.
void wipeSecret(std::string& secret) {
  ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace platform
