// The fixed-width numbers of a trace line's time stamp: whether a run of a line is all decimal
// digits, and its value.
//
//   if (digits(line, 0, 2)) hours = number(line, 0, 2);
#pragma once

#include <cstddef>
#include <string_view>

namespace recording {

// Whether the line holds `count` decimal digits from `from` (false when it is shorter).
bool digits(std::string_view s, size_t from, size_t count);

// The value of `count` digits from `from`, which digits() has vouched for.
int number(std::string_view s, size_t from, size_t count);

}  // namespace recording
