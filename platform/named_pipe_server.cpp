// The server end of a named pipe: the end a client creates, connects and transacts on.
#include "platform/named_pipe.h"
#include "platform/os_error.h"
#include "platform/pipe_directory.h"
#include "platform/pipe_lock.h"
#include "platform/pipe_registry.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace platform {

namespace {

constexpr std::uint16_t kAccessMask = 0x0003;
constexpr std::uint16_t kAccessDuplex = 0x0002;
constexpr std::uint16_t kNoWait = 0x8000;
constexpr std::uint16_t kMessagePipe = 0x0400;
constexpr std::uint16_t kMessageRead = 0x0100;
constexpr std::uint16_t kInstanceMask = 0x00FF;

// The parent of a process, from /proc; 0 when it cannot be read.
pid_t parentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // "pid (command) state ppid ...": the command may hold blanks and parentheses.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  char state = 0;
  int parent = 0;
  if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) return 0;
  return parent;
}

// True when the process is the expected one or one of its descendants (a wrapper such as a
// debugger may stand between the client and the program it started).
bool isStartedProcess(pid_t pid, pid_t expected) {
  for (int depth = 0; depth < 32 && pid > 1; ++depth) {
    if (pid == expected) return true;
    pid = parentOf(pid);
  }
  return false;
}

bool peerAcceptable(int connection, pid_t expectedPeer) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  if (cred.uid != ::geteuid()) return false;
  return expectedPeer == 0 || isStartedProcess(cred.pid, expectedPeer);
}

// After a reply of 0 bytes: has the peer gone, or did it send an empty message?
bool peerHasGone(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

bool modesSupported(std::uint16_t openMode, std::uint16_t pipeMode) {
  return (openMode & kAccessMask) == kAccessDuplex && (pipeMode & kNoWait) != 0 &&
         (pipeMode & kMessagePipe) != 0 && (pipeMode & kMessageRead) != 0 &&
         (pipeMode & kInstanceMask) == 1;
}

}  // namespace

Os2Error DosMakeNmPipe(const char* name, Hpipe* handle, std::uint16_t openMode,
                       std::uint16_t pipeMode, std::uint16_t /*outBufferSize*/,
                       std::uint16_t /*inBufferSize*/, std::uint32_t /*timeoutMs*/) {
  if (name == nullptr || handle == nullptr || !modesSupported(openMode, pipeMode))
    return kInvalidParameter;
  PipePaths paths;
  if (const Os2Error rc = pipePaths(name, &paths); rc != kNoError) return rc;

  int lockFd = -1;
  if (const Os2Error rc = pipes::lockPipeName(paths.lockPath, &lockFd); rc != kNoError) return rc;
  // The name is ours: a socket file still there was left by a process that has ended.
  ::unlink(paths.socketPath.c_str());

  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    const Os2Error rc = os2ErrorFromErrno(errno);
    pipes::unlockPipeName(paths.lockPath, lockFd);
    return rc;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, paths.socketPath.c_str(), paths.socketPath.size() + 1);
  // Only the owner may connect, whatever the directory's mode.
  const mode_t oldMask = ::umask(0177);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bindErrno = errno;
  ::umask(oldMask);
  if (bound != 0 || ::listen(fd, 4) != 0 || fd > 0xFFFF) {
    const Os2Error rc = bound != 0    ? os2ErrorFromErrno(bindErrno)
                        : fd > 0xFFFF ? kTooManyOpenFiles
                                      : os2ErrorFromErrno(errno);
    ::close(fd);
    ::unlink(paths.socketPath.c_str());
    pipes::unlockPipeName(paths.lockPath, lockFd);
    return rc;
  }
  pipes::PipeEnd end;
  end.server = true;
  end.socketPath = paths.socketPath;
  end.lockPath = paths.lockPath;
  end.lockFd = lockFd;
  pipes::addEnd(fd, std::move(end));
  *handle = static_cast<Hpipe>(fd);
  return kNoError;
}

Os2Error expectNamedPipePeer(Hpipe handle, pid_t startedProcess) {
  bool server = false;
  pipes::withEnd(handle, [&](pipes::PipeEnd& end) {
    if (!end.server) return;
    server = true;
    end.expectedPeer = startedProcess;
  });
  return server ? kNoError : kInvalidHandle;
}

Os2Error DosConnectNmPipe(Hpipe handle) {
  bool server = false;
  bool connected = false;
  pid_t expectedPeer = 0;
  std::string socketPath;
  int lockFd = -1;
  pipes::withEnd(handle, [&](pipes::PipeEnd& end) {
    server = end.server;
    connected = end.connected;
    expectedPeer = end.expectedPeer;
    socketPath = end.socketPath;
    lockFd = end.lockFd;
  });
  if (!server) return kInvalidHandle;
  if (connected) return kNoError;

  for (;;) {
    const int connection =
        retryInterrupted([&] { return ::accept4(handle, nullptr, nullptr, SOCK_CLOEXEC); });
    if (connection < 0) {
      if (errno == ECONNABORTED) continue;
      return (errno == EAGAIN || errno == EWOULDBLOCK) ? kPipeNotConnected
                                                       : os2ErrorFromErrno(errno);
    }
    if (!peerAcceptable(connection, expectedPeer)) {
      ::close(connection);  // someone else's process: the pipe waits for its own peer
      continue;
    }
    // Marked first, so that an open from now on meets either the listening socket or the
    // mark (busy), never a pipe that seems to be gone.
    if (const Os2Error rc = pipes::markPipeConnected(lockFd); rc != kNoError) {
      ::close(connection);
      return rc;
    }
    // The connection takes the listening socket's place under the same handle number;
    // nobody else can connect from now on.
    const int replaced = ::dup3(connection, handle, O_CLOEXEC);
    const int dupErrno = errno;
    ::close(connection);
    if (replaced < 0) return os2ErrorFromErrno(dupErrno);
    ::unlink(socketPath.c_str());
    pipes::withEnd(handle, [](pipes::PipeEnd& end) { end.connected = true; });
    return kNoError;
  }
}

Os2Error DosTransactNmPipe(Hpipe handle, const void* message, std::size_t messageLength,
                           void* reply, std::size_t replySize, std::size_t* bytesRead) {
  bool server = false;
  bool connected = false;
  pipes::withEnd(handle, [&](pipes::PipeEnd& end) {
    server = end.server;
    connected = end.connected;
  });
  if (bytesRead != nullptr) *bytesRead = 0;
  if (!server) return kInvalidHandle;
  if (!connected) return kPipeNotConnected;

  if (retryInterrupted([&] { return ::send(handle, message, messageLength, MSG_NOSIGNAL); }) < 0) {
    if (errno == EMSGSIZE) return kInvalidParameter;
    return os2ErrorFromErrno(errno);
  }
  for (;;) {
    pollfd p{handle, POLLIN, 0};
    if (retryInterrupted([&] { return ::poll(&p, 1, -1); }) < 0) return os2ErrorFromErrno(errno);
    const ssize_t n = retryInterrupted([&] { return ::recv(handle, reply, replySize, MSG_TRUNC); });
    if (n < 0) {
      if (errno == EAGAIN) continue;
      return os2ErrorFromErrno(errno);
    }
    if (n == 0 && peerHasGone(handle)) return kBrokenPipe;
    const auto length = static_cast<std::size_t>(n);
    if (bytesRead != nullptr) *bytesRead = length < replySize ? length : replySize;
    return length > replySize ? kMoreData : kNoError;
  }
}

bool isOwnNamedPipe(Hpipe handle) {
  bool server = false;
  pipes::withEnd(handle, [&](pipes::PipeEnd& end) { server = end.server; });
  return server;
}

}  // namespace platform
