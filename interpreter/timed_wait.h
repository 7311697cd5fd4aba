// The -W timed wait: for a duration (01H30M00), a number of milliseconds (5000), until a
// clock time (17:30:00, tomorrow when it has passed today) or until a date and time
// (01/15/1992 17:30:00).
//
// Progress lines go to standard output except on a pipe; the closing line or the error line
// goes to outputHandle on every channel.
#pragma once

#include "interpreter/channel_kind.h"
#include "platform/handles.h"

namespace interpreter {

// commandLine is split into words in place; word 2 is the time value.
void timedWait(platform::Handle outputHandle, char* commandLine, ChannelKind channelKind);

}  // namespace interpreter
