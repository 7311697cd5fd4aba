#include "platform/screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

int screenFd() {
  static const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  return fd;
}

}  // namespace

Os2Error VioWrtTTY(const char* text, std::uint16_t length, std::uint16_t /*vioHandle*/) {
  if (text == nullptr && length > 0) return kInvalidParameter;
  const int fd = screenFd();
  if (fd < 0) return kNoError;
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::write(fd, text + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os2ErrorFromErrno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return kNoError;
}

Os2Error VioSetAnsi(std::uint16_t state, std::uint16_t /*vioHandle*/) {
  return state == kAnsiOn || state == kAnsiOff ? kNoError : kInvalidParameter;
}

}  // namespace platform
