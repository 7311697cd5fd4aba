/*
 * Turns signals into something a poll loop can read: they are blocked from normal delivery and
 * picked up from a signalfd instead, one per takeSignal call.
 */
#include "platform/terminal_signals.h"

#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/signals.h"

namespace platform {

SignalWatch watchTerminalSignals() {
  ignoreBrokenPipes();
  sigset_t set;
  sigemptyset(&set);
  // Blocking has to come before signalfd, because an unblocked signal would still take its usual
  // action instead of waiting for the descriptor.
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&set, s);
  if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
    return {-1, std::string("pthread_sigmask: ") + std::strerror(errno)};
  int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) return {-1, std::string("signalfd: ") + std::strerror(errno)};
  return {fd, {}};
}

// Repeated signals of one number merge while pending, so one SIGWINCH may stand for several
// resizes.
int takeSignal(int fd) {
  signalfd_siginfo info{};
  if (::read(fd, &info, sizeof info) != ssize_t(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

std::optional<TerminalSize> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col};
}

}  // namespace platform
