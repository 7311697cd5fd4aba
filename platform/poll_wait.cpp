#include "platform/poll_wait.h"

#include "platform/signals.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform {

OsError pollWait(std::span<PollEntry> entries, int timeoutMs) {
  return pollWaitSpinning(entries, std::chrono::microseconds(0), timeoutMs);
}

OsError pollWaitSpinning(std::span<PollEntry> entries, std::chrono::microseconds spin,
                         int timeoutMs) {
  // Most loops watch two or three descriptors: those need no allocation.
  constexpr size_t kFew = 8;
  pollfd few[kFew];
  std::vector<pollfd> many(entries.size() > kFew ? entries.size() : 0);
  std::span<pollfd> fds = many.empty() ? std::span(few, entries.size()) : std::span(many);
  for (size_t i = 0; i < entries.size(); ++i) {
    fds[i] = {entries[i].fd,
              short((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0)), 0};
  }
  int rc = 0;
  if (spin.count() > 0) {
    const auto until = std::chrono::steady_clock::now() + spin;
    do {
      rc = ::poll(fds.data(), nfds_t(fds.size()), 0);
    } while (rc == 0 && std::chrono::steady_clock::now() < until);
  }
  if (rc == 0) rc = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
  if (rc < 0 && errno != EINTR) return lastOsError("poll");
  for (size_t i = 0; i < entries.size(); ++i) {
    short got = rc > 0 ? fds[i].revents : short(0);
    entries[i].readable = (got & POLLIN) != 0;
    entries[i].writable = (got & POLLOUT) != 0;
    entries[i].hangup = (got & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  }
  return {};
}

bool peerClosed(int fd) {
  pollfd entry{fd, 0, 0};
  return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

int64_t monotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // 2 s and 345678901 ns give 2345.
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t coarseMonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Waker::Waker() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waker::~Waker() {
  if (fd_ >= 0) ::close(fd_);
}

void Waker::ring() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

// One read returns the whole count and resets it to zero, so three rings need one drain. With no
// ring pending it returns at once.
void Waker::drain() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t n = ::read(fd_, &count, sizeof count);
}

OsResult<int> watchStopSignals() {
  ignoreBrokenPipes();
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  // pthread_sigmask returns its error rather than setting errno.
  if (int rc = ::pthread_sigmask(SIG_BLOCK, &set, nullptr); rc != 0) {
    return {-1, {"pthread_sigmask", rc}};
  }
  // The signals have to be blocked by now: an unblocked one would take its ordinary action instead
  // of waiting to be read here.
  int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) return {-1, lastOsError("signalfd")};
  return {fd, {}};
}

std::string takeStopSignal(int fd) {
  signalfd_siginfo info{};
  // Also the answer when no signal is pending, as the descriptor does not block.
  if (::read(fd, &info, sizeof info) != ssize_t(sizeof info)) return "a signal";
  switch (info.ssi_signo) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
  }
  return "signal " + std::to_string(info.ssi_signo);
}

}  // namespace platform
