// Filling the result string of a REXX external function.
#pragma once

#include <rexxsaa.h>

#include <string_view>

namespace rexxfuncs {

// The number of bytes of the interpreter's own result buffer that the functions use at most.
inline constexpr unsigned long kResultBufferUse = 249;

// Clears the part of the interpreter's own result buffer that the functions use.
void clearResult(PRXSTRING result);

// Copies the text into the interpreter's buffer, or into a block it will free when the
// buffer is too small, and sets the length.
void setResultText(PRXSTRING result, std::string_view text);

}  // namespace rexxfuncs
