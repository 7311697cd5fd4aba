// A server's open-file limit: how many descriptors the process may hold, and one held in
// reserve so that at the limit a pending connection can still be taken and refused (it would
// otherwise stay pending, and its listening socket readable, for good).
//
//   platform::SpareDescriptor spare;
//   platform::SocketResult c = platform::acceptLocal(listener);
//   if (platform::outOfDescriptors(c.error)) {
//     spare.release();
//     c = platform::acceptLocal(listener);   // then refuse it and close it
//     spare.hold();
//   }
#pragma once

#include <cstddef>

#include "platform/os_error.h"

namespace platform {

// The soft limit on open descriptors (RLIMIT_NOFILE); the largest size_t when there is none.
std::size_t openFileLimit();

// Raises the soft limit on open descriptors to the hard limit, for a server that holds one
// per client; the soft limit it has then.
std::size_t raiseOpenFileLimit();

// The call failed because the process (or the system) has no descriptor left.
bool outOfDescriptors(const OsError& error);

class SpareDescriptor {
 public:
  SpareDescriptor() { hold(); }
  ~SpareDescriptor() { release(); }
  SpareDescriptor(const SpareDescriptor&) = delete;
  SpareDescriptor& operator=(const SpareDescriptor&) = delete;

  // Holds a descriptor again, when it holds none; false when none is to be had.
  bool hold();
  // Gives the descriptor back, for one use.
  void release();

 private:
  int fd_ = -1;
};

}  // namespace platform
