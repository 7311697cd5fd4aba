#include "platform/transfer_pipes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace platform {
namespace {

// How often a writer looks again for a reader: a pipe tells nobody when one opens it.
constexpr std::chrono::milliseconds kReaderLook{50};

// The descriptor when it is a pipe's; else closed, and -1 with kAccessDenied.
int pipeOnly(int fd, Os2Error* error) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) return fd;
  ::close(fd);
  *error = kAccessDenied;
  return -1;
}

}  // namespace

FileKind fileKind(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileKind::Missing;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  return S_ISFIFO(st.st_mode) ? FileKind::Pipe : FileKind::Other;
}

int openPipeToRead(const std::string& path, Os2Error* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = os2ErrorFromErrno(errno);
    return -1;
  }
  return pipeOnly(fd, error);
}

int openPipeToWrite(const std::string& path, std::chrono::milliseconds wait, Os2Error* error) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Without a reader the open fails at once (ENXIO) instead of waiting for good.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return pipeOnly(fd, error);
    if (errno != ENXIO) {
      *error = os2ErrorFromErrno(errno);
      return -1;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      *error = kTimeout;
      return -1;
    }
    std::this_thread::sleep_for(kReaderLook);
  }
}

}  // namespace platform
