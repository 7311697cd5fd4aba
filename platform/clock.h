// The live local clock (the time and date fields of DosGetInfoSeg) and DosSleep.
//
//   platform::LocalClock now = platform::readLocalClock();   // read afresh at every use
//   platform::DosSleep(208);
#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace platform {

struct LocalClock {
  std::uint16_t hour;  // 0 to 23
  std::uint16_t minute;
  std::uint16_t second;
  std::uint16_t hundredths;
  std::uint16_t day;    // 1 to 31
  std::uint16_t month;  // 1 to 12
  std::uint16_t year;   // four digits
};

LocalClock readLocalClock();

// Sleeps the full time, resuming after signals.
Os2Error DosSleep(std::uint32_t milliseconds);

}  // namespace platform
