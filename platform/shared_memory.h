// Memory shared between processes: a sealed memory file that only its creator can write, its
// read-only mappings in other processes, and futex waits on a word inside it.
//
//   platform::SharedMemory mine;
//   platform::createSealedMemory(4096, &mine, &error);       // writable here only
//   int give = platform::readOnlyDescriptor(mine);           // pass it over a socket
//   platform::SharedMemory theirs;
//   platform::mapReadOnly(give, 4096, &theirs, &error);      // in the other process
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct SharedMemory {
  int fd = -1;
  void* address = nullptr;
  std::size_t size = 0;
};

// A zeroed memory file of the size, mapped read-write in this process. Its seals then forbid
// any other writable mapping, any write through a descriptor, and any change of size.
bool createSealedMemory(std::size_t size, SharedMemory* memory, std::string* error);
// A new read-only descriptor of the memory file, to hand to another process; -1 on failure.
int readOnlyDescriptor(const SharedMemory& memory);
// Maps a memory file read-only after checking that it is sealed and at least size bytes.
bool mapReadOnly(int fd, std::size_t size, SharedMemory* memory, std::string* error);
// Unmaps and closes.
void releaseSharedMemory(SharedMemory* memory);

// Sleeps while *word == expected, for at most timeoutMs (-1: no limit); any process that
// maps the word wakes it with futexWakeAll. Returns at once when *word differs.
void futexWait(const std::atomic<std::uint32_t>* word, std::uint32_t expected, int timeoutMs);
void futexWakeAll(std::atomic<std::uint32_t>* word);

}  // namespace platform
