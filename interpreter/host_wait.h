// Keeping a script in step with the host: the wait string (searched for until it shows, or
// until Esc) and AutoWait (an EHLLAPI WAIT after each command).
#pragma once

#include <cstddef>
#include <cstdint>

namespace interpreter {

inline constexpr std::size_t kMessageCapacity = 256;

// After functionNumber, unless the function table exempts it: one WAIT; a positive return code
// appends its AWAITERR line to the cleared message buffer. Returns the WAIT return code, or 0
// when no call was made.
std::int16_t runAutoWait(std::uint16_t functionNumber, char (&message)[kMessageCapacity]);

enum class WaitEnd { Shown, Esc, RanOut };

// Searches the presentation space for waitString at once, then every 208 milliseconds, until
// a search gives anything but 24 (not found) or the user presses Esc. With a limit, a string not
// shown after that many seconds of pauses ends the wait as Esc would; without one there is no
// time-out.
WaitEnd waitForString(const char* waitString, std::uint32_t limitSeconds = 0);

}  // namespace interpreter
