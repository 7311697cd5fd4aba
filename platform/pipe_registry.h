// The pipe ends this process holds, by descriptor: what a server end must remove when it is
// closed, which peer it expects, and the unread rest of a message that a read could not take
// whole. Internal to the named-pipe layer; every function is safe to call from several threads.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::pipes {

struct PipeEnd {
  bool server = false;
  bool readOnly = false;
  // Server ends: the files of the name and the descriptor that holds the name's lock.
  std::string socketPath;
  std::string lockPath;
  int lockFd = -1;
  bool connected = false;
  pid_t expectedPeer = 0;  // 0: any process of the same user
  // The unread rest of the message last read.
  std::vector<char> pending;
  std::size_t pendingOffset = 0;
};

void addEnd(int fd, PipeEnd end);

// Runs the action on the end of that descriptor under the registry's lock; false when the
// descriptor is not a pipe end of this process.
bool withEnd(int fd, const std::function<void(PipeEnd&)>& action);

// Takes the end out of the registry.
std::optional<PipeEnd> removeEnd(int fd);

}  // namespace platform::pipes
