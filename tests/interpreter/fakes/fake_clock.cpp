/*
 * Keeps one simulated time in milliseconds: setClock sets it, DosSleep moves it on without waiting
 * and readLocalClock splits it into calendar fields. The platform calls and the test functions
 * share the same two variables, so a test can sleep and then check the record or the new time.
 */
#include "tests/interpreter/fakes/fake_clock.h"

#include <ctime>

#include "platform/clock.h"

namespace fakes {

namespace {

std::int64_t g_milliseconds = 0;  // since 1970-01-01 00:00:00, read as local time
std::vector<std::uint32_t> g_sleeps;

}  // namespace

void setClock(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // timegm here and gmtime_r in readLocalClock apply no time zone, so the fields read back are
  // those set, whatever the zone of the machine.
  g_milliseconds = static_cast<std::int64_t>(::timegm(&t)) * 1000 + hundredths * 10;
}

const std::vector<std::uint32_t>& sleeps() {
  return g_sleeps;
}

void resetClock() {
  g_sleeps.clear();
  setClock(1992, 1, 15, 10, 0, 0);
}

}  // namespace fakes

namespace platform {

LocalClock readLocalClock() {
  const std::time_t seconds = static_cast<std::time_t>(fakes::g_milliseconds / 1000);
  std::tm t{};
  ::gmtime_r(&seconds, &t);
  return LocalClock{static_cast<std::uint16_t>(t.tm_hour),
                    static_cast<std::uint16_t>(t.tm_min),
                    static_cast<std::uint16_t>(t.tm_sec),
                    static_cast<std::uint16_t>(fakes::g_milliseconds % 1000 / 10),
                    static_cast<std::uint16_t>(t.tm_mday),
                    static_cast<std::uint16_t>(t.tm_mon + 1),
                    static_cast<std::uint16_t>(t.tm_year + 1900)};
}

Os2Error DosSleep(std::uint32_t milliseconds) {
  fakes::g_sleeps.push_back(milliseconds);
  fakes::g_milliseconds += milliseconds;
  return kNoError;
}

}  // namespace platform
