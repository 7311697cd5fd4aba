// What the terminal shows while a wait string is waited for, and what takes it away again.
//
//   writeScreen(waitNotice("READY", 80));   // waiting for "READY" (Esc stops)
//   ...
//   writeScreen(kWaitNoticeErase);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace interpreter {

// The notice on one row of a terminal `columns` wide, its last column left free: a wait
// string too long for it is cut and ends in "...". Control characters show as '?'.
std::string waitNotice(std::string_view waitString, std::size_t columns);

// Back to the start of the row, and the row erased.
inline constexpr std::string_view kWaitNoticeErase = "\r\x1b[K";

}  // namespace interpreter
