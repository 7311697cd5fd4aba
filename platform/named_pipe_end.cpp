// The other end of a named pipe, opened by name, and what both ends share: reads of one
// message, writes of one message, the close.
#include "platform/named_pipe.h"
#include "platform/os_error.h"
#include "platform/pipe_directory.h"
#include "platform/pipe_lock.h"
#include "platform/pipe_registry.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Hands out the unread rest of the last message, if there is one.
bool takePending(int fd, char* buffer, std::size_t size, std::size_t* bytesRead) {
  bool had = false;
  pipes::withEnd(fd, [&](pipes::PipeEnd& end) {
    const std::size_t left = end.pending.size() - end.pendingOffset;
    if (left == 0) return;
    had = true;
    const std::size_t n = std::min(left, size);
    std::memcpy(buffer, end.pending.data() + end.pendingOffset, n);
    end.pendingOffset += n;
    if (end.pendingOffset == end.pending.size()) {
      end.pending.clear();
      end.pendingOffset = 0;
    }
    *bytesRead = n;
  });
  return had;
}

// Room for the part of a message beyond the reader's buffer. A message is never longer than
// its sender's send buffer, which an unprivileged sender can raise to twice wmem_max. The
// memory is only reserved: the kernel touches no more of it than a message needs.
struct Overflow {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};

std::size_t longestMessage() {
  std::size_t wmemMax = 0;
  if (std::FILE* f = std::fopen("/proc/sys/net/core/wmem_max", "r")) {
    if (std::fscanf(f, "%zu", &wmemMax) != 1) wmemMax = 0;
    std::fclose(f);
  }
  constexpr std::size_t kFallback = 4u << 20;
  return std::min<std::size_t>(wmemMax == 0 ? kFallback : 2 * wmemMax, 256u << 20);
}

Overflow& overflow() {
  thread_local Overflow room;
  if (!room.bytes) {
    room.size = longestMessage();
    room.bytes.reset(new char[room.size]);
  }
  return room;
}

}  // namespace

Os2Error openNamedPipe(const char* name, bool readWrite, int* fd) {
  PipePaths paths;
  if (const Os2Error rc = pipePaths(name, &paths); rc != kNoError) return rc;
  const int s = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (s < 0) return os2ErrorFromErrno(errno);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, paths.socketPath.c_str(), paths.socketPath.size() + 1);
  const int connected = retryInterrupted(
      [&] { return ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address); });
  if (connected != 0) {
    const int connectErrno = errno;
    ::close(s);
    // No listening socket: either the pipe has its peer already (its live owner has
    // marked it connected) or there is no such pipe, not yet or not any more.
    if (connectErrno == ENOENT || connectErrno == ECONNREFUSED)
      return pipes::pipeConnected(paths.lockPath) ? kPipeBusy : kFileNotFound;
    if (connectErrno == EAGAIN) return kPipeBusy;
    return os2ErrorFromErrno(connectErrno);
  }
  if (s > 0xFFFF) {
    ::close(s);
    return kTooManyOpenFiles;
  }
  if (!readWrite) ::shutdown(s, SHUT_WR);
  pipes::PipeEnd end;
  end.readOnly = !readWrite;
  pipes::addEnd(s, std::move(end));
  *fd = s;
  return kNoError;
}

bool namedPipeReadOnly(int fd, bool* readOnly) {
  return pipes::withEnd(fd, [&](pipes::PipeEnd& end) { *readOnly = end.readOnly; });
}

bool isNamedPipe(int fd) {
  int type = 0;
  int domain = 0;
  socklen_t length = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0) return false;
  length = sizeof domain;
  if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0) return false;
  return type == SOCK_SEQPACKET && domain == AF_UNIX;
}

Os2Error readNamedPipe(int fd, void* buffer, std::size_t size, std::size_t* bytesRead) {
  *bytesRead = 0;
  auto* out = static_cast<char*>(buffer);
  if (takePending(fd, out, size, bytesRead)) return kNoError;

  // One message in one call: what fits into the reader's buffer goes there, the rest into
  // the overflow room, to be handed out by the next reads.
  Overflow& room = overflow();
  iovec parts[2] = {{out, size}, {room.bytes.get(), room.size}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  const ssize_t n = retryInterrupted([&] { return ::recvmsg(fd, &message, 0); });
  // A peer that closed its end while replies were still unread there resets the
  // connection: for this end that is the end of its input all the same.
  if (n < 0 && errno == ECONNRESET) return kNoError;
  if (n < 0) return os2ErrorFromErrno(errno);
  const auto length = static_cast<std::size_t>(n);
  *bytesRead = std::min(length, size);
  if (length <= size) return kNoError;
  std::vector<char> rest(room.bytes.get(), room.bytes.get() + (length - size));
  const bool known = pipes::withEnd(fd, [&](pipes::PipeEnd& end) {
    end.pending = std::move(rest);
    end.pendingOffset = 0;
  });
  if (!known) {  // a pipe end this process did not open by name: keep the rest all the same
    pipes::PipeEnd end;
    end.pending = std::move(rest);
    pipes::addEnd(fd, std::move(end));
  }
  if ((message.msg_flags & MSG_TRUNC) != 0) return kMoreData;  // longer than any send allows
  return kNoError;
}

Os2Error writeNamedPipe(int fd, const void* data, std::size_t length, std::size_t* bytesWritten) {
  *bytesWritten = 0;
  const ssize_t n = retryInterrupted([&] { return ::send(fd, data, length, MSG_NOSIGNAL); });
  if (n < 0) return os2ErrorFromErrno(errno);
  *bytesWritten = static_cast<std::size_t>(n);
  return kNoError;
}

Os2Error closeNamedPipe(int fd) {
  std::optional<pipes::PipeEnd> end = pipes::removeEnd(fd);
  if (!end) return kInvalidHandle;
  ::close(fd);
  if (end->server) {
    ::unlink(end->socketPath.c_str());
    pipes::unlockPipeName(end->lockPath, end->lockFd);
  }
  return kNoError;
}

}  // namespace platform
