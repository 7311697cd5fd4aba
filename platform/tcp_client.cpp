#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

thread_local int lastErrno = 0;

int remainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// One address: a non-blocking connect, then a wait for it to finish.
int connectOne(const addrinfo* ai, std::chrono::steady_clock::time_point deadline, std::string* why) {
  int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) {
    *why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  while (true) {
    pollfd p{fd, POLLOUT, 0};
    int ms = remainingMs(deadline);
    int n = ::poll(&p, 1, ms);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      *why = "timed out";
      ::close(fd);
      return -1;
    }
    break;
  }
  int err = 0;
  socklen_t len = sizeof err;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
  if (err != 0) {
    *why = std::strerror(err);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void prepareSocket(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // fails harmlessly on AF_UNIX
}

int tcpConnect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout, std::string* error) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) {
    *error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
    return -1;
  }
  std::string why = "no address";
  int fd = -1;
  for (addrinfo* ai = list; ai != nullptr && fd < 0; ai = ai->ai_next) {
    if (remainingMs(deadline) == 0) {
      why = "timed out";
      break;
    }
    fd = connectOne(ai, deadline, &why);
  }
  ::freeaddrinfo(list);
  if (fd < 0) {
    *error = "cannot connect to " + host + " port " + service + ": " + why;
    return -1;
  }
  prepareSocket(fd);
  return fd;
}

long readSome(int fd, void* buffer, size_t size) {
  while (true) {
    ssize_t n = ::recv(fd, buffer, size, 0);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kIoWouldBlock;
    lastErrno = errno;
    return kIoError;
  }
}

long writeSome(int fd, const void* data, size_t size) {
  while (true) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kIoWouldBlock;
    lastErrno = errno;
    return kIoError;
  }
}

std::string lastIoError() { return std::strerror(lastErrno); }

int waitForSocket(int fd, bool forWrite, int wakeFd, int timeoutMs) {
  pollfd p[2] = {{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0}, {wakeFd, POLLIN, 0}};
  nfds_t count = wakeFd >= 0 ? 2 : 1;
  while (true) {
    int n = ::poll(p, count, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    int ready = 0;
    if (p[0].revents & (forWrite ? POLLOUT : POLLIN)) ready |= kReadyFd;
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) ready |= kReadyHangup | kReadyFd;
    if (count == 2 && (p[1].revents & POLLIN)) ready |= kReadyWake;
    return ready;
  }
}

void closeSocket(int fd) {
  if (fd >= 0) ::close(fd);
}

WakeEvent::WakeEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
WakeEvent::~WakeEvent() {
  if (fd_ >= 0) ::close(fd_);
}

void WakeEvent::signal() {
  uint64_t one = 1;
  ssize_t n = ::write(fd_, &one, sizeof one);
  (void)n;  // a full counter already means "wake up"
}

void WakeEvent::clear() {
  uint64_t value;
  ssize_t n = ::read(fd_, &value, sizeof value);
  (void)n;  // nothing to clear is fine
}

}  // namespace platform
