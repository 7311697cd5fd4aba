// Stream sockets for servers and their tests: listen, accept, connect, socket pairs, and
// non-blocking reads and writes that report "would block" and "closed" as values.
//
//   platform::SocketResult listener = platform::listenTcp("127.0.0.1", 0);
//   if (!listener.ok()) die(listener.error.text());              // "bind: Address in use"
//   std::string where = platform::localAddress(listener.value);  // "127.0.0.1:40123"
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/os_error.h"

namespace platform {

// A descriptor, or the call that failed and its errno.
using SocketResult = OsResult<int>;

// Listens on host:port (a name or a numeric IPv4/IPv6 address; port 0 picks a free one).
// The socket is non-blocking, close-on-exec, with SO_REUSEADDR, and its backlog is the
// system's largest, so that a burst of clients is not dropped before the server accepts it.
SocketResult listenTcp(const std::string& host, uint16_t port);

// Accepts one pending connection as a non-blocking, close-on-exec socket with TCP_NODELAY.
// value.fd < 0 with no error means nothing is pending.
struct Accepted {
  int fd = -1;
  std::string peer;  // "host:port"
};
OsResult<Accepted> acceptConnection(int listenFd);

// Connects (blocking) to host:port; the result is a blocking socket with TCP_NODELAY.
SocketResult connectTcp(const std::string& host, uint16_t port);

// A connected pair of AF_UNIX stream sockets, both close-on-exec.
struct SocketPair {
  int first = -1;
  int second = -1;
};
OsResult<SocketPair> socketPair();

// The local address of a bound socket, "host:port" ("[::1]:port" for IPv6).
std::string localAddress(int fd);

OsError setNonBlocking(int fd);

enum class IoStatus { Done, WouldBlock, Closed, Failed };
struct IoResult {
  IoResult(IoStatus s, size_t n = 0, OsError e = {}) : status(s), count(n), error(e) {}
  IoStatus status;
  size_t count = 0;  // bytes moved when Done
  OsError error;     // when Failed
};
// One read or write without blocking (writes never raise SIGPIPE).
IoResult readSome(int fd, std::span<uint8_t> into);
IoResult writeSome(int fd, std::span<const uint8_t> from);

// For blocking sockets (tests, simple clients): writes everything or fails (a peer that has
// gone gives EPIPE).
OsError writeAll(int fd, std::span<const uint8_t> from);

void closeFd(int fd);

}  // namespace platform
