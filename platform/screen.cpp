#include "platform/screen.h"
#include "platform/os_error.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

int screenFd() {
  // A failed open is remembered too: if there is no terminal at the first call, later text is
  // dropped as well.
  static const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  return fd;
}

}  // namespace

Os2Error VioWrtTTY(const char* text, std::uint16_t length, std::uint16_t /*vioHandle*/) {
  if (text == nullptr && length > 0) return kInvalidParameter;
  const int fd = screenFd();
  if (fd < 0) return kNoError;
  const OsError error = writeFully(fd, text, length).error;
  return error.failed() ? os2ErrorFromErrno(error.number) : kNoError;
}

Os2Error VioGetMode(VioModeInfo* mode, std::uint16_t /*vioHandle*/) {
  if (mode == nullptr) return kInvalidParameter;
  winsize size{};
  const int fd = screenFd();
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return kNoError;
  if (size.ws_col > 0) mode->columns = size.ws_col;
  return kNoError;
}

Os2Error VioSetAnsi(std::uint16_t state, std::uint16_t /*vioHandle*/) {
  // Only validates the state; nothing is stored or sent.
  return state == kAnsiOn || state == kAnsiOff ? kNoError : kInvalidParameter;
}

}  // namespace platform
