// The -P protected parameter: a value typed invisibly, later put in the place of "$INP$".
//
// The prompt goes to the screen; the value is read from standard input and shown nowhere.
// Ctrl+C or Ctrl+Break while it is typed ends TALVOR with exit code 8.
#pragma once

#include <string>

#include "platform/handles.h"

namespace interpreter {

// Replaces protectedParameter with the line read, unless the input ended before any
// character or the line is longer than 254 characters (then a PARMLONG line goes to
// outputHandle and the earlier value stays).
void promptProtectedParameter(std::string& protectedParameter, platform::Handle outputHandle);

}  // namespace interpreter
