// DosSetSigHandler for Ctrl+C (SIGINT) and Ctrl+Break (SIGQUIT, Ctrl+\), and the process-wide
// choice that a write to a reader that has gone never kills the process.
//
//   DosSetSigHandler(onBreak, kSigActionAccept, kSignalCtrlC);   // onBreak runs on Ctrl+C
//   DosSetSigHandler(nullptr, kSigActionDefault, kSignalCtrlC);  // Ctrl+C ends the process
#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace platform {

inline constexpr std::uint16_t kSignalCtrlC = 1;
inline constexpr std::uint16_t kSignalCtrlBreak = 4;

inline constexpr std::uint16_t kSigActionDefault = 0;
inline constexpr std::uint16_t kSigActionAccept = 2;

// Runs in signal context: it may only use async-signal-safe services (DosExit, VioSetAnsi).
using SignalHandler = void (*)();

Os2Error DosSetSigHandler(SignalHandler handler, std::uint16_t action, std::uint16_t signalNumber);

// SIGPIPE ignored: writes to a closed pipe or socket fail with an error code instead.
void ignoreBrokenPipes();

}  // namespace platform
