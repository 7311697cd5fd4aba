/*
 * Remembers the kind of each descriptor in a table of atomic slots, filled on first use and reset
 * by forgetHandleKind. A stale slot would make reads and writes treat a reused number as its
 * former kind.
 */
#include "platform/handle_kinds.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/named_pipe.h"

namespace platform {
namespace {

// One slot per 16-bit handle; descriptors beyond are looked at every time.
std::array<std::atomic<HandleKind>, 0x10000> kinds;

HandleKind lookAt(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return HandleKind::Unknown;
  if (S_ISSOCK(st.st_mode)) return isNamedPipe(fd) ? HandleKind::NamedPipe : HandleKind::Socket;
  if (S_ISCHR(st.st_mode) && ::isatty(fd) == 1) return HandleKind::Terminal;
  return HandleKind::File;
}

}  // namespace

HandleKind handleKind(int fd) {
  if (fd < 0 || fd >= int(kinds.size())) return lookAt(fd);
  HandleKind kind = kinds[fd].load(std::memory_order_relaxed);
  // Static slots start as zero, which is Unknown. A failed look also stores Unknown, so the next
  // call tries again.
  if (kind == HandleKind::Unknown) {
    kind = lookAt(fd);
    kinds[fd].store(kind, std::memory_order_relaxed);
  }
  return kind;
}

void forgetHandleKind(int fd) {
  if (fd >= 0 && fd < int(kinds.size())) kinds[fd].store(HandleKind::Unknown);
}

}  // namespace platform
