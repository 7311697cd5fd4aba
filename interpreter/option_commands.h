// TALVOR's own option commands: lines that begin with "-" or "?".
//
// The letter is the line's second character in either case; a question mark followed by an
// option letter runs that option. On a pipe, the options that need the screen or the
// keyboard (?, -B, -C, -P) are refused. Replies go to outputHandle, one write each.
#pragma once

#include "interpreter/interpreter_state.h"

namespace interpreter {

// Carries out state.commandLine; sets state.lineStatus to -1 for lines that must not be
// logged.
void dispatchOption(InterpreterState& state);

}  // namespace interpreter
