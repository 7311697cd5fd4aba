#include "platform/pipe_open.h"

namespace platform {

// No pipe server exists in this build yet, so every pipe name is unknown.
Os2Error openPipeByName(const char* /*name*/, std::uint16_t /*openMode*/, Handle* /*handle*/) {
    return kFileNotFound;
}

}  // namespace platform
