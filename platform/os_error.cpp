/*
 * Turns a failed call into readable text and carries a write through to its last byte.
 */
#include "platform/os_error.h"

#include <netdb.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace platform {

std::string OsError::text() const {
  if (call == nullptr) return {};
  // getaddrinfo's EAI_ codes are not errno values, so strerror would give the wrong text.
  const char* reason =
      std::string_view(call) == "getaddrinfo" ? ::gai_strerror(number) : std::strerror(number);
  return std::string(call) + ": " + reason;
}

OsResult<std::size_t> writeFully(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  // If 4 of 10 bytes go out, the next write starts at offset 4 and asks for 6.
  while (done < size) {
    ssize_t n = retryInterrupted([&] { return ::write(fd, bytes + done, size - done); });
    if (n < 0) return {done, lastOsError("write")};
    done += std::size_t(n);
  }
  return {done, {}};
}

}  // namespace platform
