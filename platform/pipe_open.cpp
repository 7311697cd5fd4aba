/*
 * Reduces an open mode to a read-write flag for openNamedPipe and returns the descriptor as the
 * handle.
 */
#include "platform/pipe_open.h"

#include "platform/named_pipe.h"

namespace platform {

Os2Error openPipeByName(const char* name, std::uint16_t openMode, Handle* handle) {
  int fd = -1;
  const Os2Error rc = openNamedPipe(name, (openMode & kAccessMask) == kAccessReadWrite, &fd);
  if (rc == kNoError) *handle = static_cast<Handle>(fd);
  return rc;
}

}  // namespace platform
