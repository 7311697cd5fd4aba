// The screen: VioWrtTTY, VioGetMode and VioSetAnsi on VIO handle 0.
//
// The screen is the controlling terminal (/dev/tty), never standard output, so prompts and
// banners stay visible when standard output is redirected. Without a terminal the text is
// dropped.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace platform {

inline constexpr std::uint16_t kVioHandle = 0;
inline constexpr std::uint16_t kAnsiOff = 0;
inline constexpr std::uint16_t kAnsiOn = 1;

Os2Error VioWrtTTY(const char* text, std::uint16_t length, std::uint16_t vioHandle);

struct VioModeInfo {
  std::uint16_t columns = 80;
};

// The width of the terminal; without a terminal, or one that does not tell its size, *mode
// keeps what it held.
Os2Error VioGetMode(VioModeInfo* mode, std::uint16_t vioHandle);

// Terminals interpret ANSI sequences always; the call is kept for its callers' sake.
// Async-signal-safe.
Os2Error VioSetAnsi(std::uint16_t state, std::uint16_t vioHandle);

}  // namespace platform
