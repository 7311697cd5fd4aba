// The explanation line of an OS/2 open or read error code, on standard output.
#pragma once

#include <string_view>

#include "platform/error_codes.h"

namespace interpreter {

// The line for code, with its CR LF ("*** Unknown File Open Error ***" for codes not known).
std::string_view openErrorExplanation(platform::Os2Error code);

// Writes that line to the standard output stream and flushes it.
void explainOpenError(platform::Os2Error code);

}  // namespace interpreter
