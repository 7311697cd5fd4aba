// Where things go on the terminal: the host screen from the top left, the OIA line under it,
// the status line under that; and what to say instead when the terminal is too small.
#pragma once

#include <cstdint>
#include <string>

namespace term {

// Lines the terminal needs besides the host screen: the OIA and the status line.
inline constexpr uint16_t kExtraRows = 2;

struct Fit {
  bool fits = false;
  uint16_t neededRows = 0;
  uint16_t neededCols = 0;
};

Fit fitScreen(uint16_t terminalRows, uint16_t terminalCols, uint16_t screenRows,
              uint16_t screenCols);

// The message drawn in place of a screen that does not fit; quitKey as the key table names it.
std::string tooSmallText(uint16_t terminalRows, uint16_t terminalCols, const Fit& fit,
                         const std::string& quitKey);

}  // namespace term
