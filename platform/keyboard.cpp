#include "platform/keyboard.h"
#include "platform/os_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr unsigned char kEsc = 0x1b;

int keyboardFd() {
  static const int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  return fd;
}

void keysAsPressed(termios& mode) {
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
}

void noEchoButLineEnd(termios& mode) {
  mode.c_lflag &= static_cast<tcflag_t>(~ECHO);
  mode.c_lflag |= ECHONL;
}

}  // namespace

Os2Error KbdCharIn(KeyData* key, std::uint16_t waitFlag, std::uint16_t /*keyboardHandle*/) {
  if (key == nullptr || waitFlag != kIoNoWait) return kInvalidParameter;
  *key = KeyData{};
  const int fd = keyboardFd();
  if (fd < 0) return kNoError;
  // One key is what one read delivers: a lone ESC byte is Esc, ESC with more bytes is an
  // escape sequence of another key.
  unsigned char bytes[16];
  const ssize_t n = retryInterrupted([&] { return ::read(fd, bytes, sizeof bytes); });
  if (n <= 0) return kNoError;
  key->received = true;
  key->charCode = bytes[0];
  key->scanCode = n == 1 && bytes[0] == kEsc ? kScanCodeEsc : 0;
  return kNoError;
}

Os2Error KbdFlushBuffer(std::uint16_t /*keyboardHandle*/) {
  const int fd = keyboardFd();
  if (fd >= 0) ::tcflush(fd, TCIFLUSH);
  return kNoError;
}

KeyboardPolling::KeyboardPolling() : change_(keyboardFd(), keysAsPressed) {}

StandardInputUnechoed::StandardInputUnechoed() : change_(STDIN_FILENO, noEchoButLineEnd) {}

}  // namespace platform
