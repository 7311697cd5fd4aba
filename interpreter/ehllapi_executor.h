// The EHLLAPI command executor: runs one command line "FNUM DATA_STRING LENGTH PSP WAIT_STRING".
//
// It splits the line in place, checks the function, expands the data string, waits for the
// wait string when one is given, calls the EHLLAPI entry point once, reports on outputHandle
// (a report on files and devices, one message on a pipe) and runs AutoWait when it is on.
//
// Returns -1 for a refused line (nothing was sent to the host), else the EHLLAPI return code.
#pragma once

#include <cstdint>
#include <string_view>

#include "interpreter/channel_kind.h"
#include "platform/handles.h"

namespace interpreter {

inline constexpr std::size_t kDataAreaSize = 4096;
inline constexpr std::size_t kReportSize = 4096;

std::int16_t runEhllapiCommand(char* commandLine, char delimiter,
                               std::string_view protectedParameter, platform::Handle outputHandle,
                               ChannelKind channelKind, bool autoWaitOn);

}  // namespace interpreter
