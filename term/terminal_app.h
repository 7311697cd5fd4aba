// The terminal's loop on its own host session: draws the session whenever it changes, turns
// keys into 3270 keys, and ends on the quit key, a signal or a hang-up, always back in the
// shell's terminal modes.
#pragma once

#include <string>

#include "tn3270/session.h"

namespace term {

// Exit statuses besides 0: 128 + the signal number after a signal (SIGHUP also for a
// terminal that went away).
int runTerminal(tn3270::Session& session, const std::string& where, bool colourModel, int signalFd);

}  // namespace term
