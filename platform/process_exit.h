// DosExit: ends the process at once with an exit code, terminal modes put back first.
// Nothing else of the program's ending runs (streams are not flushed); it is safe to call
// from a signal handler.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint16_t kExitProcess = 1;

[[noreturn]] void DosExit(std::uint16_t action, std::uint16_t exitCode);

}  // namespace platform
