// A stand-in for the clock and DosSleep: sleeping moves the clock on at once and is recorded.
#pragma once

#include <cstdint>
#include <vector>

namespace fakes {

void setClock(int year, int month, int day, int hour, int minute, int second, int hundredths = 0);
const std::vector<std::uint32_t>& sleeps();
void resetClock();

}  // namespace fakes
