#include "platform/process_exit.h"

#include <unistd.h>

#include "platform/terminal_modes.h"

namespace platform {

void DosExit(std::uint16_t /*action*/, std::uint16_t exitCode) {
  // The process has a single thread, so ending the process and ending all threads agree.
  restoreTerminalModes();
  ::_exit(exitCode);
}

}  // namespace platform
