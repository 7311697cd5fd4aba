// The command loop: reads the channel, cuts it into lines and runs each one, with the
// loop's own replies (prompt, echo, "OK", the one-blank pipe reply) and the command log.
#pragma once

#include <cstdint>

#include "platform/handles.h"

namespace interpreter {

// Runs the whole conversation on inputHandle, answering on outputHandle, and returns 0 at
// EXIT or the end of input. A failed read ends the process with exit code 1.
std::uint16_t runCommandLoop(platform::Handle inputHandle, platform::Handle outputHandle);

}  // namespace interpreter
