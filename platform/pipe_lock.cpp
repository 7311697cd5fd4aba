#include "platform/pipe_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::pipes {

Os2Error lockPipeName(const std::string& lockPath, int* lockFd) {
    // A holder that gives the name up removes the file while it still holds the lock; a lock
    // taken on such a removed file is worthless, so look again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return os2ErrorFromErrno(errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int lockErrno = errno;
            ::close(fd);
            return lockErrno == EWOULDBLOCK ? kPipeBusy : os2ErrorFromErrno(lockErrno);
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

void unlockPipeName(const std::string& lockPath, int lockFd) {
    ::unlink(lockPath.c_str());
    ::close(lockFd);
}

bool pipeNameLocked(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

}  // namespace platform::pipes
