#include "platform/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os_error.h"
#include "platform/poll_wait.h"

namespace platform {
namespace {

bool makeAddress(const std::string& path, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  // The terminating zero must fit too: in Linux's 108-byte sun_path, 107 characters pass and 108
  // are refused.
  if (path.size() + 1 > sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Binds a socket of the type at path with mode 0600, and listens.
SocketResult listenAt(const std::string& path, int type) {
  sockaddr_un address;
  if (!makeAddress(path, &address)) return {-1, {"bind", ENAMETOOLONG}};
  const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return {-1, lastOsError("socket")};
  const mode_t oldMask = ::umask(0177);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const OsError bindError = lastOsError("bind");
  ::umask(oldMask);
  if (bound != 0 || ::listen(fd, 64) != 0) {
    const OsError failed = bound != 0 ? bindError : lastOsError("listen");
    ::close(fd);
    return {-1, failed};
  }
  return {fd, {}};
}

}  // namespace

SocketResult listenLocal(const std::string& path) {
  return listenAt(path, SOCK_SEQPACKET);
}

SocketResult listenLocalStream(const std::string& path) {
  return listenAt(path, SOCK_STREAM);
}

SocketResult connectLocal(const std::string& path) {
  sockaddr_un address;
  if (!makeAddress(path, &address)) return {-1, {"connect", ENAMETOOLONG}};
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return {-1, lastOsError("socket")};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const OsError failed = lastOsError("connect");
    ::close(fd);
    return {-1, failed};
  }
  return {fd, {}};
}

SocketResult acceptLocal(int listenFd) {
  SocketResult result;
  result.value = retryInterrupted(
      [&] { return ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); });
  if (result.value < 0 && errno != EAGAIN && errno != EWOULDBLOCK) result.error = {"accept", errno};
  return result;
}

bool peerCredentials(int fd, PeerCredentials* peer) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  peer->pid = cred.pid;
  peer->uid = cred.uid;
  return true;
}

bool sameUserPeer(int fd) {
  PeerCredentials peer;
  return peerCredentials(fd, &peer) && peer.uid == ::geteuid();
}

PacketStatus sendPacket(int fd, std::span<const std::uint8_t> message, int passFd) {
  // iovec has no const form; sendmsg only reads through the pointer.
  iovec part{const_cast<std::uint8_t*>(message.data()), message.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  // With a negative passFd the control fields stay null and zero, so the message goes out without
  // ancillary data.
  if (passFd >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&header);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
  }
  if (retryInterrupted([&] { return ::sendmsg(fd, &header, MSG_NOSIGNAL | MSG_DONTWAIT); }) >= 0) {
    return PacketStatus::Done;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK) return PacketStatus::WouldBlock;
  if (errno == EPIPE || errno == ECONNRESET) return PacketStatus::Closed;
  return PacketStatus::Failed;
}

Packet receivePacket(int fd, std::span<std::uint8_t> buffer, int waitMs) {
  Packet packet;
  if (waitMs != 0) {
    PollEntry entry{fd, true, false};
    // A failed wait returns the packet's default status, Failed.
    if (pollWait({&entry, 1}, waitMs).failed()) return packet;
    // A hangup goes on to recvmsg, which delivers a message still queued or reports the end.
    if (!entry.readable && !entry.hangup) {
      packet.status = PacketStatus::WouldBlock;
      return packet;
    }
  }
  iovec part{buffer.data(), buffer.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  // Space for four descriptors, so that surplus ones arrive and can be closed; if the kernel has
  // to cut the list, MSG_CTRUNC makes the packet TooLong.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  const ssize_t got =
      retryInterrupted([&] { return ::recvmsg(fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC); });
  // Any descriptors that came along are ours to close unless exactly one is handed on.
  for (cmsghdr* c = CMSG_FIRSTHDR(&header); got >= 0 && c != nullptr; c = CMSG_NXTHDR(&header, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // For three 4-byte descriptors the payload is 12 bytes, giving a count of 3: the first is kept
    // and the other two are closed.
    const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int passed = -1;
      std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
      if (packet.fd < 0) {
        packet.fd = passed;
      } else {
        ::close(passed);
      }
    }
  }
  if (got < 0) {
    packet.status = errno == EAGAIN || errno == EWOULDBLOCK ? PacketStatus::WouldBlock
                    : errno == ECONNRESET                   ? PacketStatus::Closed
                                                            : PacketStatus::Failed;
    return packet;
  }
  if ((header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
    // A cut message is dropped whole, so its descriptor must not leak.
    if (packet.fd >= 0) ::close(packet.fd);
    packet.fd = -1;
    packet.status = PacketStatus::TooLong;
    return packet;
  }
  // SEQPACKET: a read of 0 bytes with no message is the end of the connection. An empty
  // message is never sent by this protocol, so 0 always means closed.
  packet.status = got == 0 ? PacketStatus::Closed : PacketStatus::Done;
  packet.size = static_cast<std::size_t>(got);
  if (packet.status == PacketStatus::Closed && packet.fd >= 0) {
    ::close(packet.fd);
    packet.fd = -1;
  }
  return packet;
}

int takeFileLock(const std::string& path, int waitMs) {
  // O_NOFOLLOW makes the open fail if the last path component is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  // A zero or negative wait still gets one attempt. With waitMs 12, attempts come at roughly 0, 5,
  // 10 and 15 ms, since the deadline is checked after each try.
  const int64_t until = monotonicMs() + (waitMs > 0 ? waitMs : 0);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (monotonicMs() >= until) break;
    ::usleep(5000);
  }
  ::close(fd);
  return -1;
}

void dropFileLock(int fd) {
  // Closing the descriptor releases the lock, provided no duplicate of it is open; the file itself
  // stays.
  if (fd >= 0) ::close(fd);
}

}  // namespace platform
