// The terminal's loop: draws the session whenever it changes, turns keys into 3270 keys, and
// ends on the quit or close key, a signal or a hang-up, always back in the shell's terminal
// modes.
#pragma once

#include <string>

#include "term/term_session.h"
#include "term/term_settings.h"

namespace term {

// Exit statuses besides 0: 128 + the signal number after a signal (SIGHUP also for a
// terminal that went away). `colourModel` is false for a 3278; `reconnect` opens the session
// again on its own after the host has closed it (term/reconnect_plan.h); `firstMessage` is
// the status line's first news (empty for none).
int runTerminal(TermSession& port, bool colourModel, const TermSettings& settings, bool reconnect,
                const std::string& firstMessage, int signalFd);

}  // namespace term
