// The help pages (for "?") and the code list of EHLLAPI text commands (for -C).
#pragma once

#include "platform/handles.h"

namespace interpreter {

// Both help pages, one write per line. Between them, when inputHandle is a standard handle
// (TALVOR started without an argument), it waits for the user to press Enter.
void showHelp(platform::Handle inputHandle, platform::Handle outputHandle);

// The names and numbers of the command-name table in three columns, one write per line.
void showCodeList(platform::Handle outputHandle);

}  // namespace interpreter
