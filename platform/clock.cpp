/*
 * Reads the system's local time into 16-bit fields and sleeps for a given number of milliseconds.
 */
#include "platform/clock.h"
#include "platform/os_error.h"

#include <cerrno>
#include <ctime>

namespace platform {

LocalClock readLocalClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  // Nanoseconds become hundredths by truncation: 987654321 gives 98. tm_mon counts from 0 and
  // tm_year from 1900, hence the two additions.
  return LocalClock{
      static_cast<std::uint16_t>(local.tm_hour),
      static_cast<std::uint16_t>(local.tm_min),
      static_cast<std::uint16_t>(local.tm_sec),
      static_cast<std::uint16_t>(now.tv_nsec / 10'000'000),
      static_cast<std::uint16_t>(local.tm_mday),
      static_cast<std::uint16_t>(local.tm_mon + 1),
      static_cast<std::uint16_t>(local.tm_year + 1900),
  };
}

Os2Error DosSleep(std::uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1'000'000L};
  // nanosleep stores the unslept time in left, so a retry after a signal sleeps just the
  // remainder.
  retryInterrupted([&] { return ::nanosleep(&left, &left); });
  return kNoError;
}

}  // namespace platform
