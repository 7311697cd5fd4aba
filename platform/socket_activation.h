// A listening socket that a service manager passed at start (systemd's socket activation):
// $LISTEN_PID names this process, $LISTEN_FDS the count, the sockets from descriptor 3 on.
//
//   platform::ActivatedSocket passed = platform::activatedSocket();
//   if (!passed.error.empty()) fail(passed.error);
//   if (passed.fd >= 0) ... serve it instead of listening on a socket of one's own
#pragma once

#include <sys/types.h>
#include <string>

namespace platform {

inline constexpr int kFirstPassedDescriptor = 3;

struct ActivatedSocket {
  int fd = -1;        // -1: none was passed
  std::string error;  // why the one passed cannot be served
};

// Takes the one socket passed, made non-blocking and closed on exec, and removes the
// variables so that no program started later takes them for its own. An error when more than
// one was passed, or the one is not a listening Unix-domain SOCK_SEQPACKET socket.
ActivatedSocket activatedSocket();

// How many sockets the variables pass to the process self: 0 when none (unset, or for
// another process), -1 when they make no sense.
int passedSocketCount(const char* listenPid, const char* listenFds, pid_t self);

}  // namespace platform
