// An epoll set a loop waits on. Unlike pollWait, what it watches stays registered between
// waits, and another thread may stop or resume the watch on a descriptor while the loop
// waits, without waking it: a session's connection thread stands aside that way while a
// caller reads the socket itself.
//
//   platform::EventSet events;
//   if (!events.ok()) die(events.error().text());
//   events.watch(waker.fd(), true, false);
//   events.watch(socketFd, true, false);
//   platform::PollEntry ready[2] = {{socketFd}, {waker.fd()}};
//   events.wait(ready, 1000);            // fills readable/writable/hangup of the entries
//   events.watch(socketFd, false, false);  // not watched until watched again
#pragma once

#include <cstddef>
#include <span>

#include "platform/os_error.h"
#include "platform/poll_wait.h"

namespace platform {

class EventSet {
 public:
  EventSet();
  ~EventSet();
  EventSet(const EventSet&) = delete;
  EventSet& operator=(const EventSet&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Readable while a watched descriptor is ready: a loop over many sets watches it.
  int fd() const { return fd_; }
  // Why the set could not be made.
  const OsError& error() const { return error_; }

  // Watches fd for reading and/or writing, in place of what it was watched for; neither
  // stops watching it (a closed descriptor leaves the set by itself).
  OsError watch(int fd, bool read, bool write);

  // Waits until a watched descriptor is ready or timeoutMs has passed (-1: no limit), and
  // fills in the entries of the descriptors that are ready (their want flags are not used).
  // An interrupting signal ends the wait as a time-out does.
  OsError wait(std::span<PollEntry> entries, int timeoutMs);

  // Waits as wait() does and reports the descriptors that are ready, as many as `ready`
  // holds, in its first entries (fd and readable/writable/hangup); how many. For a loop over
  // many descriptors, where looking each one up in a list would cost what epoll saves.
  OsResult<size_t> waitReady(std::span<PollEntry> ready, int timeoutMs);

 private:
  int fd_;
  OsError error_;
};

}  // namespace platform
