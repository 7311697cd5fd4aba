/*
 * Gives one process a block of memory that others can only read, plus a way to sleep until a word
 * in it changes. The creator maps a memory file, seals it and hands out descriptors; a receiver
 * checks seals and size before it maps. A SharedMemory owns its descriptor and mapping until
 * releaseSharedMemory.
 */
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

// The shrink seal keeps a reader's size check true for as long as it maps the file; touching pages
// beyond a shortened file raises SIGBUS.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL;

std::string failed(const char* call) {
  return std::string(call) + ": " + std::strerror(errno);
}

}  // namespace

bool createSealedMemory(std::size_t size, SharedMemory* memory, std::string* error) {
  const int fd = ::memfd_create("talvor-screen", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    *error = failed("memfd_create");
    return false;
  }
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    *error = failed("ftruncate");
    ::close(fd);
    return false;
  }
  void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    *error = failed("mmap");
    ::close(fd);
    return false;
  }
  // The mapping made before the seal stays writable; nothing made after it can write.
  if (::fcntl(fd, F_ADD_SEALS, kSeals) != 0) {
    *error = failed("F_ADD_SEALS");
    ::munmap(address, size);
    ::close(fd);
    return false;
  }
  *memory = SharedMemory{fd, address, size};
  return true;
}

// A duplicate would share the original's read-write access, while opening through /proc makes a
// new open file with its own mode. The duplicate is only the fallback. The caller closes the
// result.
int readOnlyDescriptor(const SharedMemory& memory) {
  const std::string self = "/proc/self/fd/" + std::to_string(memory.fd);
  const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  // The seals alone keep a writable descriptor from writing; a read-only one is a second wall.
  return fd >= 0 ? fd : ::fcntl(memory.fd, F_DUPFD_CLOEXEC, 0);
}

// On success memory takes over fd; on failure fd stays open and remains the caller's to close.
bool mapReadOnly(int fd, std::size_t size, SharedMemory* memory, std::string* error) {
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & kSeals) != kSeals) {
    *error = "the shared screen is not a sealed memory file";
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < size) {
    *error = "the shared screen is smaller than expected";
    return false;
  }
  void* address = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    *error = failed("mmap");
    return false;
  }
  *memory = SharedMemory{fd, address, size};
  return true;
}

void releaseSharedMemory(SharedMemory* memory) {
  if (memory->address != nullptr) ::munmap(memory->address, memory->size);
  if (memory->fd >= 0) ::close(memory->fd);
  *memory = SharedMemory{};
}

// The kernel compares the word and falls asleep in one step, so a waker must change the word
// before it wakes. Wake, time-out and signal look alike here: callers read the word again.
void futexWait(const std::atomic<std::uint32_t>* word, std::uint32_t expected, int timeoutMs) {
  timespec limit{};
  timespec* timeout = nullptr;
  if (timeoutMs >= 0) {
    // 1500 ms becomes 1 s and 500000000 ns.
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    timeout = &limit;
  }
  // Not FUTEX_PRIVATE: the word is shared with other processes.
  ::syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(word), FUTEX_WAIT, expected, timeout,
            nullptr, 0);
}

void futexWakeAll(std::atomic<std::uint32_t>* word) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAKE, INT_MAX, nullptr,
            nullptr, 0);
}

}  // namespace platform
