// TUBEDEMO's texts for the OS/2 codes of failed pipe operations.
#pragma once

#include "platform/error_codes.h"

#include <string>

namespace pipedemo {

// The text for the code, each line ending in "\n".
std::string pipeErrorText(platform::Os2Error code);

// Writes the code's text to standard output.
void reportPipeError(platform::Os2Error code);

}  // namespace pipedemo
