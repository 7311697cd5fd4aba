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

std::string failure(const char* call) {
  return std::string(call) + ": " + std::strerror(errno);
}

void setNoDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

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
  int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) return {-1, "cannot resolve " + host + ": " + ::gai_strerror(rc)};
  SocketResult result{-1, "no address for " + host};
  for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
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
    if (fd < 0) return {-1, failure("socket")};
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a.ai_addr, a.ai_addrlen) < 0) {
      SocketResult r{-1, failure("bind")};
      ::close(fd);
      return r;
    }
    if (::listen(fd, 64) < 0) {
      SocketResult r{-1, failure("listen")};
      ::close(fd);
      return r;
    }
    return {fd, {}};
  });
}

Accepted acceptConnection(int listenFd) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
      return {};
    return {-1, {}, failure("accept")};
  }
  setNoDelay(fd);
  return {fd, formatAddress(peer), {}};
}

SocketResult connectTcp(const std::string& host, uint16_t port) {
  return eachAddress(host, port, 0, [](const addrinfo& a) -> SocketResult {
    int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return {-1, failure("socket")};
    if (::connect(fd, a.ai_addr, a.ai_addrlen) < 0) {
      SocketResult r{-1, failure("connect")};
      ::close(fd);
      return r;
    }
    setNoDelay(fd);
    return {fd, {}};
  });
}

SocketPair socketPair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) < 0)
    return {-1, -1, failure("socketpair")};
  return {fds[0], fds[1], {}};
}

std::string localAddress(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) < 0) return "unknown";
  return formatAddress(address);
}

bool setNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

IoResult readSome(int fd, std::span<uint8_t> into) {
  for (;;) {
    ssize_t n = ::recv(fd, into.data(), into.size(), 0);
    if (n > 0) return {IoStatus::Done, size_t(n)};
    if (n == 0) return {IoStatus::Closed};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::WouldBlock};
    if (errno == ECONNRESET) return {IoStatus::Closed};
    return {IoStatus::Failed};
  }
}

IoResult writeSome(int fd, std::span<const uint8_t> from) {
  for (;;) {
    ssize_t n = ::send(fd, from.data(), from.size(), MSG_NOSIGNAL);
    if (n >= 0) return {IoStatus::Done, size_t(n)};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::WouldBlock};
    if (errno == EPIPE || errno == ECONNRESET) return {IoStatus::Closed};
    return {IoStatus::Failed};
  }
}

bool writeAll(int fd, std::span<const uint8_t> from) {
  while (!from.empty()) {
    IoResult r = writeSome(fd, from);
    if (r.status != IoStatus::Done) return false;
    from = from.subspan(r.count);
  }
  return true;
}

void closeFd(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace platform
