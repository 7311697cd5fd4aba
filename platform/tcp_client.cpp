#include "platform/tcp_client.h"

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
#include <cstring>

namespace platform {

namespace {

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

// getaddrinfo can hang for long on a dead name server, so the lookup runs asynchronously
// and is given up at the deadline. A lookup that cannot be cancelled any more still writes
// into its request block, which is then left to it.
struct Lookup {
  std::string host;
  std::string service;
  addrinfo hints{};
  gaicb request{};
};

int resolve(const std::string& host, const std::string& service, std::chrono::steady_clock::time_point deadline,
            addrinfo** result, std::string* why) {
  auto* lookup = new Lookup{host, service};
  lookup->hints.ai_family = AF_UNSPEC;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->hints.ai_flags = AI_ADDRCONFIG;
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->service.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* list[1] = {&lookup->request};
  int rc = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
  if (rc != 0) {
    *why = ::gai_strerror(rc);
    delete lookup;
    return -1;
  }
  while (::gai_error(&lookup->request) == EAI_INPROGRESS) {
    int ms = remainingMs(deadline);
    if (ms == 0) break;
    timespec wait{ms / 1000, (ms % 1000) * 1000000L};
    ::gai_suspend(list, 1, &wait);
  }
  rc = ::gai_error(&lookup->request);
  if (rc == EAI_INPROGRESS) {
    *why = "timed out";
    if (::gai_cancel(&lookup->request) == EAI_CANCELED) delete lookup;
    return -1;
  }
  if (rc != 0) {
    *why = ::gai_strerror(rc);
    delete lookup;
    return -1;
  }
  *result = lookup->request.ar_result;
  delete lookup;
  return 0;
}

}  // namespace

void prepareSocket(int fd) {
  setNonBlocking(fd);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // fails harmlessly on AF_UNIX
}

int tcpConnect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout, std::string* error) {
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
