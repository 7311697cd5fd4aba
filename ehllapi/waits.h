// The bounds of the waits: TWAIT's 60 seconds, and the hard limit that keeps an LWAIT (or
// a wait that has no limit of its own) from holding a script forever.
#pragma once

#include <chrono>

namespace ehllapi {

inline constexpr std::chrono::milliseconds kTimedWait = std::chrono::seconds(60);
inline constexpr std::chrono::milliseconds kLongWait = std::chrono::minutes(10);

}  // namespace ehllapi
