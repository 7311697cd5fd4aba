// SENDQUIL's first argument: the pipe handle as decimal text, as OPENQUIL returned it (its
// trailing blank included).
#pragma once

#include "platform/named_pipe.h"

#include <cstddef>

namespace rexxfuncs {

enum class HandleTextKind {
  NotNumeric,  // does not begin with a decimal digit
  Number,      // the digits at its start give a handle number
  OutOfRange,  // the digits give a number no handle can have
};

struct ParsedHandle {
  HandleTextKind kind;
  platform::Hpipe handle;
};

// Reads the digits at the start, up to the first other character.
ParsedHandle parseHandleText(const char* text, std::size_t length);

}  // namespace rexxfuncs
