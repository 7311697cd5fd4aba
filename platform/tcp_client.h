// TCP for the 3270 engine: connect by host name or address (IPv4 and IPv6, each address the
// name gives tried in turn) within a time-out, and the non-blocking socket calls the
// session's connection thread is built on.
//
//   std::string error;
//   int fd = platform::tcpConnect("mvs.example.com", 23, std::chrono::seconds(30), &error);
//   if (fd < 0) report(error);
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Returns a connected, non-blocking socket with TCP_NODELAY set, or -1 and the reason.
int tcpConnect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
               std::string* error);

// Puts an already connected socket (e.g. from a socketpair) in the same state.
void prepareSocket(int fd);

// Results of the non-blocking calls: bytes moved (> 0), or one of these.
inline constexpr long kIoClosed = 0;       // the peer closed (read only)
inline constexpr long kIoWouldBlock = -1;  // try again after waitForSocket
inline constexpr long kIoError = -2;       // errno-style failure; see lastIoError()

long readSome(int fd, void* buffer, size_t size);
long writeSome(int fd, const void* data, size_t size);
// The text of the error behind the last kIoError on this thread.
std::string lastIoError();

// Waits until `fd` is readable (or writable when `forWrite`), or `wakeFd` is readable, or the
// time-out passes (-1: none). Returns a mask of these bits.
inline constexpr int kReadyFd = 1;
inline constexpr int kReadyWake = 2;
inline constexpr int kReadyHangup = 4;
int waitForSocket(int fd, bool forWrite, int wakeFd, int timeoutMs);

void closeSocket(int fd);

// A wake-up a thread can wait on beside its socket (an eventfd).
class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void signal();
  void clear();

 private:
  int fd_;
};

}  // namespace platform
