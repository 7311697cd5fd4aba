/*
 * Turns two environment strings into settings once per process and keeps the failure mark that
 * links the code running a line with the command loop. Whatever finds a line failed sets the mark,
 * and the loop takes it after that line. The mark is one plain variable for the whole process,
 * without locking.
 */
#include "interpreter/automation.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace interpreter {

namespace {

// The message codes of replies that refuse a line: nothing of it reached the host, or the
// option was not carried out.
constexpr std::array<std::string_view, 16> kRefusalCodes = {
    "INVALCMD:", "DATALONG:", "NUMRANGE:", "LENLIMIT:", "INSFPARM:", "INVDELIM:",
    "NOECHOAV:", "CMDNTAVL:", "UNAVLOPT:", "INVLGOPN:", "INVLTIME:", "INVLDATE:",
    "NOWAITPA:", "INVLWAIT:", "PARMLONG:", "OPTNSERR:",
};

bool lineFailed = false;

}  // namespace

Automation parseAutomation(const char* waitLimit, const char* stopOnError, std::string* problem) {
  Automation settings;
  if (waitLimit != nullptr && *waitLimit != '\0') {
    char* end = nullptr;
    const unsigned long seconds = std::strtoul(waitLimit, &end, 10);
    // The digit test comes first because strtoul itself accepts leading blanks and a sign. The end
    // test turns away "10s", and a number too big for strtoul comes back as its largest value,
    // which is over the limit.
    if (*waitLimit >= '0' && *waitLimit <= '9' && *end == '\0' && seconds >= 1 &&
        seconds <= kLongestWaitLimit) {
      settings.waitLimitSeconds = static_cast<std::uint32_t>(seconds);
    } else {
      *problem += "ENVERROR: TALVOR_WAIT_LIMIT=" + std::string(waitLimit) +
                  " is not a number of seconds from 1 to 86400; wait strings have no limit.\r\n";
    }
  }
  if (stopOnError != nullptr && *stopOnError != '\0') {
    if (std::strcmp(stopOnError, "1") == 0) {
      settings.stopOnError = true;
    } else if (std::strcmp(stopOnError, "0") != 0) {
      *problem += "ENVERROR: TALVOR_STOP_ON_ERROR=" + std::string(stopOnError) +
                  " is neither 1 nor 0; every line is run.\r\n";
    }
  }
  return settings;
}

const Automation& automation() {
  static const Automation settings = [] {
    std::string problem;
    Automation read = parseAutomation(std::getenv("TALVOR_WAIT_LIMIT"),
                                      std::getenv("TALVOR_STOP_ON_ERROR"), &problem);
    if (!problem.empty()) std::fputs(problem.c_str(), stderr);
    return read;
  }();
  return settings;
}

void markLineFailed() {
  lineFailed = true;
}

bool takeLineFailed() {
  // Reading clears the mark, so one failed line cannot count against the next.
  const bool failed = lineFailed;
  lineFailed = false;
  return failed;
}

bool isRefusal(std::string_view reply) {
  for (std::string_view code : kRefusalCodes) {
    // Only the start of the reply counts; a code quoted later in the text is no refusal.
    if (reply.starts_with(code)) return true;
  }
  return false;
}

}  // namespace interpreter
