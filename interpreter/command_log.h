// The -L command log: switches logging on (to a named file or TALVOR.QIL) and off.
//
// The log holds every accepted command line as read, each followed by CR LF, so that it can
// be run as a command file. Each line is flushed at once, so no accepted line is lost when
// the process ends abruptly. The file is opened as platform/user_file.h says: never through a
// link nor into another user's file, and left private; a refusal's reason goes to standard
// error (LOGERROR:).
#pragma once

#include <string_view>

#include "interpreter/interpreter_state.h"

namespace interpreter {

inline constexpr char kDefaultLogName[] = "TALVOR.QIL";

// Carries out one -L line.
void switchCommandLog(InterpreterState& state);

// Appends one line to the open log.
void logCommandLine(std::FILE* logFile, std::string_view line);

}  // namespace interpreter
