// What kind of thing a handle is, learnt once per handle rather than asked of the system on
// every read and write. Whatever hands out or closes a handle calls forgetHandleKind, so that
// a descriptor number used again is looked at afresh.
#pragma once

#include <cstdint>

namespace platform {

enum class HandleKind : std::uint8_t {
  Unknown,    // not looked at yet
  File,       // a file, a FIFO or anything else read and written as bytes
  Terminal,   // a terminal: one line per read
  Socket,     // a socket other than a named pipe: one send per write
  NamedPipe,  // a named message pipe (either end)
};

HandleKind handleKind(int fd);
void forgetHandleKind(int fd);

}  // namespace platform
