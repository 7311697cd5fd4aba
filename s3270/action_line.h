// The action line of the scripting protocol: one or more actions, each a name followed by
// its arguments in parentheses (`MoveCursor(3, 4)`, quoted or bare, separated by commas) or
// by blanks up to the end of the line (`Ascii 0 0 10`). Parsing does no I/O; it hands out one
// action at a time, so that the actions before a syntax error still run, as s3270 runs them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace s3270 {

struct Action {
  std::string name;
  std::vector<std::string> args;  // quotes removed; a quoted argument keeps its backslashes,
                                  // except that \" stands for "
};

struct ParseStep {
  enum Kind { Parsed, End, Error } kind = End;
  Action action;      // when Parsed
  std::string error;  // when Error: s3270's message, with the column (1-based) counted from
                      // where this action's parse began
};

// Parses the action that starts at or after pos and moves pos past it.
ParseStep parseNextAction(std::string_view line, size_t& pos);

}  // namespace s3270
