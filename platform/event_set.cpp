#include "platform/event_set.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

EventSet::EventSet() : fd_(::epoll_create1(EPOLL_CLOEXEC)) {
  if (fd_ < 0) error_ = lastOsError("epoll_create1");
}

EventSet::~EventSet() {
  if (fd_ >= 0) ::close(fd_);
}

OsError EventSet::watch(int fd, bool read, bool write) {
  if (!read && !write) {
    if (::epoll_ctl(fd_, EPOLL_CTL_DEL, fd, nullptr) != 0 && errno != ENOENT)
      return lastOsError("epoll_ctl");
    return {};
  }
  epoll_event e{};
  e.events = (read ? EPOLLIN : 0u) | (write ? EPOLLOUT : 0u);
  e.data.fd = fd;
  if (::epoll_ctl(fd_, EPOLL_CTL_MOD, fd, &e) == 0) return {};
  if (errno == ENOENT && ::epoll_ctl(fd_, EPOLL_CTL_ADD, fd, &e) == 0) return {};
  return lastOsError("epoll_ctl");
}

OsError EventSet::wait(std::span<PollEntry> entries, int timeoutMs) {
  constexpr int kMost = 8;
  epoll_event ready[kMost];
  int n = ::epoll_wait(fd_, ready, kMost, timeoutMs);
  if (n < 0 && errno != EINTR) return lastOsError("epoll_wait");
  for (PollEntry& entry : entries) entry.readable = entry.writable = entry.hangup = false;
  for (int i = 0; i < n; ++i) {
    for (PollEntry& entry : entries) {
      if (entry.fd != ready[i].data.fd) continue;
      entry.readable = (ready[i].events & EPOLLIN) != 0;
      entry.writable = (ready[i].events & EPOLLOUT) != 0;
      entry.hangup = (ready[i].events & (EPOLLERR | EPOLLHUP)) != 0;
    }
  }
  return {};
}

OsResult<size_t> EventSet::waitReady(std::span<PollEntry> ready, int timeoutMs) {
  std::vector<epoll_event> events(ready.size());
  int n = ::epoll_wait(fd_, events.data(), int(events.size()), timeoutMs);
  if (n < 0) {
    if (errno == EINTR) return {0, {}};
    return {0, lastOsError("epoll_wait")};
  }
  for (int i = 0; i < n; ++i) {
    PollEntry& entry = ready[size_t(i)];
    entry.fd = events[size_t(i)].data.fd;
    entry.readable = (events[size_t(i)].events & EPOLLIN) != 0;
    entry.writable = (events[size_t(i)].events & EPOLLOUT) != 0;
    entry.hangup = (events[size_t(i)].events & (EPOLLERR | EPOLLHUP)) != 0;
  }
  return {size_t(n), {}};
}

}  // namespace platform
