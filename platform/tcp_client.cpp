#include "platform/tcp_client.h"

#include "platform/os_error.h"
#include "platform/socket_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

int remainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// One address: a non-blocking connect, then a wait for it to finish.
int connectOne(const addrinfo* ai, std::chrono::steady_clock::time_point deadline,
               std::string* why) {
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
  pollfd p{fd, POLLOUT, 0};
  if (retryInterrupted([&] { return ::poll(&p, 1, remainingMs(deadline)); }) == 0) {
    *why = "timed out";
    ::close(fd);
    return -1;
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

// getaddrinfo can hang for long on a dead name server, so the lookup runs on a thread of its
// own and is given up at the deadline; a lookup given up frees its own result when it ends.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  int rc = 0;
  addrinfo* result = nullptr;
};

int resolve(const std::string& host, const std::string& service,
            std::chrono::steady_clock::time_point deadline, addrinfo** result, std::string* why) {
  // An address literal needs no name server: it is converted here, without a thread.
  addrinfo numeric{};
  numeric.ai_family = AF_UNSPEC;
  numeric.ai_socktype = SOCK_STREAM;
  numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  if (::getaddrinfo(host.c_str(), service.c_str(), &numeric, result) == 0) return 0;
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host, service] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    std::lock_guard<std::mutex> lock(lookup->mutex);
    if (lookup->abandoned) {
      if (rc == 0) ::freeaddrinfo(list);
      return;
    }
    lookup->rc = rc;
    lookup->result = list;
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(lookup->mutex);
  if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) {
    lookup->abandoned = true;
    *why = "timed out";
    return -1;
  }
  if (lookup->rc != 0) {
    *why = ::gai_strerror(lookup->rc);
    return -1;
  }
  *result = lookup->result;
  return 0;
}

}  // namespace

void prepareSocket(int fd) {
  setNonBlocking(fd);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // These fail harmlessly on AF_UNIX. Keepalive probes after a minute of silence, every 15 s,
  // four times: a host that has gone is noticed within two minutes, and firewalls that drop
  // quiet connections see traffic.
  int one = 1, idle = 60, interval = 15, probes = 4;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

int tcpConnect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
               std::string* error) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  std::string why;
  if (resolve(host, service, deadline, &list, &why) != 0) {
    *error = "cannot resolve " + host + ": " + why;
    return -1;
  }
  why = "no address";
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

}  // namespace platform
