/*
 * Marks a pipe name as taken, and later as connected, with locks on two separate bytes of one
 * file. lockPipeName hands out the descriptor that carries the locks, and markPipeConnected and
 * unlockPipeName need that same descriptor. pipeConnected opens the file for itself and only asks.
 */
#include "platform/pipe_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::pipes {

namespace {

constexpr off_t kNameByte = 0;
constexpr off_t kConnectedByte = 1;

struct flock byteLock(off_t byte) {
  // The braces leave l_pid at zero, which the F_OFD_ commands require.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return lock;
}

}  // namespace

Os2Error lockPipeName(const std::string& lockPath, int* lockFd) {
  // A holder that gives the name up removes the file while it still holds the lock; a lock
  // taken on such a removed file is worthless, so look again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return os2ErrorFromErrno(errno);
    struct flock lock = byteLock(kNameByte);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      // Saved because close may change errno.
      const int lockErrno = errno;
      ::close(fd);
      return lockErrno == EAGAIN || lockErrno == EACCES ? kPipeBusy : os2ErrorFromErrno(lockErrno);
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      *lockFd = fd;
      return kNoError;
    }
    ::close(fd);
  }
  return kPipeBusy;
}

Os2Error markPipeConnected(int lockFd) {
  struct flock lock = byteLock(kConnectedByte);
  return ::fcntl(lockFd, F_OFD_SETLK, &lock) == 0 ? kNoError : os2ErrorFromErrno(errno);
}

// The file is removed before the descriptor is closed: in the other order a new owner could lock
// it in between and then lose it to this unlink.
void unlockPipeName(const std::string& lockPath, int lockFd) {
  ::unlink(lockPath.c_str());
  ::close(lockFd);
}

bool pipeConnected(const std::string& lockPath) {
  const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct flock lock = byteLock(kConnectedByte);
  // F_OFD_GETLK takes no lock: it fills in a conflicting one, or sets l_type to F_UNLCK if there
  // is none.
  const bool connected = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return connected;
}

}  // namespace platform::pipes
