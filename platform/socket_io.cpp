#include "platform/socket_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

void setNoDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// IPv6 hosts get brackets because they contain colons themselves: ::1 with port 23 gives
// "[::1]:23". Families other than IPv4 and IPv6, such as AF_UNIX, give "local".
std::string formatAddress(const sockaddr_storage& address) {
  char host[INET6_ADDRSTRLEN] = {};
  uint16_t port = 0;
  if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
    port = ntohs(in6.sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
  }
  if (address.ss_family == AF_INET) {
    const auto& in4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &in4.sin_addr, host, sizeof host);
    port = ntohs(in4.sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  return "local";
}

// Resolves host:port and calls use(addrinfo) on each candidate until one gives a descriptor.
template <typename Use>
SocketResult eachAddress(const std::string& host, uint16_t port, int flags, Use use) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  // An empty host becomes null, which getaddrinfo takes as the wildcard address with AI_PASSIVE
  // and as loopback without it. The number in a failure here is an EAI code, not an errno.
  int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) return {-1, {"getaddrinfo", rc}};
  SocketResult result{-1, {"getaddrinfo", EAI_NONAME}};
  for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
    // Each failure overwrites the one before, so when no address works the caller sees the error
    // of the last one tried.
    result = use(*a);
    if (result.ok()) break;
  }
  ::freeaddrinfo(list);
  return result;
}

}  // namespace

SocketResult listenTcp(const std::string& host, uint16_t port) {
  return eachAddress(host, port, AI_PASSIVE, [](const addrinfo& a) -> SocketResult {
    int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return {-1, lastOsError("socket")};
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a.ai_addr, a.ai_addrlen) < 0) {
      SocketResult r{-1, lastOsError("bind")};
      ::close(fd);
      return r;
    }
    if (::listen(fd, SOMAXCONN) < 0) {
      SocketResult r{-1, lastOsError("listen")};
      ::close(fd);
      return r;
    }
    return {fd, {}};
  });
}

OsResult<Accepted> acceptConnection(int listenFd) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    // None of these is a fault of the listener: nothing is pending, a signal came, or the peer
    // left before it was accepted. The empty result has fd -1 and no error, so the caller simply
    // polls again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
      return {};
    return {{}, lastOsError("accept")};
  }
  setNoDelay(fd);
  return {{fd, formatAddress(peer)}, {}};
}

SocketResult connectTcp(const std::string& host, uint16_t port) {
  return eachAddress(host, port, 0, [](const addrinfo& a) -> SocketResult {
    int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return {-1, lastOsError("socket")};
    if (::connect(fd, a.ai_addr, a.ai_addrlen) < 0) {
      SocketResult r{-1, lastOsError("connect")};
      ::close(fd);
      return r;
    }
    setNoDelay(fd);
    return {fd, {}};
  });
}

OsResult<SocketPair> socketPair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) < 0)
    return {{}, lastOsError("socketpair")};
  return {{fds[0], fds[1]}, {}};
}

// After listenTcp with port 0 this is how to learn which port the kernel picked.
std::string localAddress(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) < 0) return "unknown";
  return formatAddress(address);
}

OsError setNonBlocking(int fd) {
  // The current flags are read first, since F_SETFL replaces the whole set.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return lastOsError("fcntl");
  return {};
}

// The span must not be empty: a recv of no bytes returns 0, which is reported as Closed. A reset
// by the peer counts as Closed too, not as Failed.
IoResult readSome(int fd, std::span<uint8_t> into) {
  const ssize_t n = retryInterrupted([&] { return ::recv(fd, into.data(), into.size(), 0); });
  if (n > 0) return {IoStatus::Done, size_t(n)};
  if (n == 0) return {IoStatus::Closed};
  if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::WouldBlock};
  if (errno == ECONNRESET) return {IoStatus::Closed};
  return {IoStatus::Failed, 0, lastOsError("recv")};
}

// May take only part of the bytes; count says how many, and the caller keeps the rest.
IoResult writeSome(int fd, std::span<const uint8_t> from) {
  const ssize_t n =
      retryInterrupted([&] { return ::send(fd, from.data(), from.size(), MSG_NOSIGNAL); });
  if (n >= 0) return {IoStatus::Done, size_t(n)};
  if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::WouldBlock};
  if (errno == EPIPE || errno == ECONNRESET) return {IoStatus::Closed};
  return {IoStatus::Failed, 0, lastOsError("send")};
}

OsError writeAll(int fd, std::span<const uint8_t> from) {
  while (!from.empty()) {
    IoResult r = writeSome(fd, from);
    if (r.status == IoStatus::Failed) return r.error;
    // On a non-blocking socket a full send buffer ends the call here, perhaps after part of the
    // data has gone, and the result does not say how much.
    if (r.status == IoStatus::WouldBlock) return {"send", EAGAIN};
    if (r.status == IoStatus::Closed) return {"send", EPIPE};
    // Of 10 bytes with 4 taken, the next round sends the remaining 6.
    from = from.subspan(r.count);
  }
  return {};
}

void closeFd(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace platform
