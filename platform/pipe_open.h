// Opening the client end of a named pipe by its name (DosOpen of a pipe name).
#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "platform/handles.h"

namespace platform {

// Connects to the pipe that a server created under this pipe name; the access bits of
// openMode decide whether the end may write. Returns 0 and the handle, or an OS/2 code.
Os2Error openPipeByName(const char* name, std::uint16_t openMode, Handle* handle);

}  // namespace platform
