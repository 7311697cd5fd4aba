// What the wrappers of system calls report when a call fails, except the OS/2 stand-ins, whose
// callers know OS/2 codes (error_codes.h): the call that failed and its error number. And the
// two loops every wrapper needs: a call made again when a signal interrupted it, and a write
// carried on until all of it is written.
//
//   OsResult<int> r = listenTcp("127.0.0.1", 0);
//   if (!r.ok()) report("cannot listen: " + r.error.text());   // "bind: Address already in use"
//   ssize_t n = retryInterrupted([&] { return ::read(fd, buffer, size); });
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

namespace platform {

struct OsError {
  const char* call = nullptr;  // "bind", "connect", ...; nullptr when nothing failed
  int number = 0;              // errno; for "getaddrinfo" its EAI_ code
  bool failed() const { return call != nullptr; }
  // "bind: Address already in use"
  std::string text() const;
};

// The call that just failed, with the errno it left.
inline OsError lastOsError(const char* call) {
  return {call, errno};
}

// A value, or the reason there is none.
template <typename T>
struct OsResult {
  T value{};
  OsError error;
  bool ok() const { return !error.failed(); }
};

// Makes a call (one that returns -1 and sets errno when it fails) again for as long as a
// signal interrupts it, and returns its last result.
template <typename Call>
auto retryInterrupted(Call&& call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// Writes all of data, carrying on after short writes and interruptions. The bytes written,
// also when a write failed (then with the write's error).
OsResult<std::size_t> writeFully(int fd, const void* data, std::size_t size);

}  // namespace platform
