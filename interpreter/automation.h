// Settings for unattended runs, read from the environment once:
//
//   TALVOR_WAIT_LIMIT=SECONDS  a wait string not shown within that time ends as Esc would
//   TALVOR_STOP_ON_ERROR=1     the first failed line ends the run with exit status 3
//
// Without them talvor behaves as it always has: a wait string waits until it shows or Esc, and
// every line is run. A failed line is an EHLLAPI command with a return code that is not
// success (see FunctionFacts::succeeded), a refused line, or a wait string that ran out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace interpreter {

inline constexpr std::uint16_t kStoppedOnErrorExit = 3;
inline constexpr std::uint32_t kLongestWaitLimit = 86400;  // a day

struct Automation {
  std::uint32_t waitLimitSeconds = 0;  // 0: no limit
  bool stopOnError = false;
};

// The two values as the environment gives them (null when unset). A value that is not valid
// leaves its setting at the default and is named in *problem, one line each.
Automation parseAutomation(const char* waitLimit, const char* stopOnError, std::string* problem);

// This process's settings; the first use reads the environment and reports a bad value on
// standard error.
const Automation& automation();

// The line being run has failed; the command loop takes the mark after each line.
void markLineFailed();
bool takeLineFailed();

// A reply that refuses its line (its message code is one of the refusals).
bool isRefusal(std::string_view reply);

}  // namespace interpreter
