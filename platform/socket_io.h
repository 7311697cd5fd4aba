// Stream sockets for servers and their tests: listen, accept, connect, socket pairs, and
// non-blocking reads and writes that report "would block" and "closed" as values.
//
//   auto listener = platform::listenTcp("127.0.0.1", 0);
//   if (!listener.ok()) die(listener.error);
//   std::string where = platform::localAddress(listener.fd);   // "127.0.0.1:40123"
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// A descriptor or the reason there is none (the failing call and its error text).
struct SocketResult {
  int fd = -1;
  std::string error;
  bool ok() const { return fd >= 0; }
};

// Listens on host:port (a name or a numeric IPv4/IPv6 address; port 0 picks a free one).
// The socket is non-blocking, close-on-exec, with SO_REUSEADDR.
SocketResult listenTcp(const std::string& host, uint16_t port);

// Accepts one pending connection as a non-blocking, close-on-exec socket with TCP_NODELAY.
// fd < 0 with an empty error means nothing is pending.
struct Accepted {
  int fd = -1;
  std::string peer;  // "host:port"
  std::string error;
};
Accepted acceptConnection(int listenFd);

// Connects (blocking) to host:port; the result is a blocking socket with TCP_NODELAY.
SocketResult connectTcp(const std::string& host, uint16_t port);

// A connected pair of AF_UNIX stream sockets, both close-on-exec.
struct SocketPair {
  int first = -1;
  int second = -1;
  std::string error;
  bool ok() const { return first >= 0; }
};
SocketPair socketPair();

// The local address of a bound socket, "host:port" ("[::1]:port" for IPv6).
std::string localAddress(int fd);

bool setNonBlocking(int fd);

enum class IoStatus { Done, WouldBlock, Closed, Failed };
struct IoResult {
  IoStatus status;
  size_t count = 0;  // bytes moved when Done
};
// One read or write without blocking (writes never raise SIGPIPE).
IoResult readSome(int fd, std::span<uint8_t> into);
IoResult writeSome(int fd, std::span<const uint8_t> from);

// For blocking sockets (tests, simple clients): writes everything or fails.
bool writeAll(int fd, std::span<const uint8_t> from);

void closeFd(int fd);

}  // namespace platform
