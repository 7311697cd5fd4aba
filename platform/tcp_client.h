// Connecting out for the 3270 engine: by host name or address (IPv4 and IPv6, each address
// the name gives tried in turn) within a time-out. Reads, writes and waits on the socket are
// those of socket_io.h and poll_wait.h.
//
//   std::string error;
//   int fd = platform::tcpConnect("mvs.example.com", 23, std::chrono::seconds(30), &error);
//   if (fd < 0) report(error);
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

// Returns a connected, non-blocking, close-on-exec socket with TCP_NODELAY and keepalive set
// (probes after 60 s of silence), or -1 and the reason.
int tcpConnect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
               std::string* error);

// Puts an already connected socket (e.g. from a socketpair) in the same state.
void prepareSocket(int fd);

}  // namespace platform
