// Waiting on several descriptors at once, a wake-up another thread can ring, the signals that
// ask a server to stop, and the monotonic clock a server loop measures its deadlines with.
//
//   std::vector<platform::PollEntry> entries{{listenFd, true, false}};
//   platform::pollWait(entries, 1000);
//   if (entries[0].readable) ...
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "platform/os_error.h"

namespace platform {

struct PollEntry {
  int fd = -1;
  bool wantRead = false;
  bool wantWrite = false;
  // Filled in by pollWait.
  bool readable = false;
  bool writable = false;
  bool hangup = false;  // error or hang-up: a read will tell which
};

// Waits until an entry is ready or timeoutMs has passed (-1: no limit). An interrupting
// signal ends the wait as a time-out does (nothing ready); any other failure is returned.
OsError pollWait(std::span<PollEntry> entries, int timeoutMs);

// As pollWait, but for up to `spin` it looks at the entries again and again without sleeping
// first: an answer that comes within microseconds is then taken without the cost of falling
// asleep and being woken, which on a loaded or virtual machine is tens of microseconds. It
// keeps the CPU busy while it spins.
OsError pollWaitSpinning(std::span<PollEntry> entries, std::chrono::microseconds spin,
                         int timeoutMs);

// True when the other end of a connection has closed (or the descriptor is bad): a look that
// neither waits nor reads.
bool peerClosed(int fd);

// Milliseconds of a clock that never jumps.
int64_t monotonicMs();
// The same clock in its coarse ticks of a few milliseconds, read in a few nanoseconds: for
// "has a tick passed since", not for measuring.
int64_t coarseMonotonicMs();

// An eventfd that another thread (or a signal handler) rings to wake a waiting loop.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void ring();
  void drain();

 private:
  int fd_;
};

// Blocks SIGINT, SIGTERM and SIGHUP for the calling thread and its later threads, ignores
// SIGPIPE, and returns a signalfd that becomes readable when one of them arrives.
OsResult<int> watchStopSignals();

// Reads the pending stop signal off the descriptor and returns its name ("SIGTERM").
std::string takeStopSignal(int fd);

}  // namespace platform
