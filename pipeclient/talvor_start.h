// Starting the interpreter on a pipe, without waiting for it. The program is $TALVOR_PROGRAM
// when that is set, else "talvor", looked up as the program-start service does (beside the
// calling program or library, then PATH; never the current directory). The started process is
// the only one the pipe will accept as its peer, and it is told the pipe directory in
// $TALVOR_PIPE_DIR. When it cannot be started, a line on standard error names the paths tried.
#pragma once

#include "platform/error_codes.h"
#include "platform/named_pipe.h"

namespace pipeclient {

// 0 when started, else the start service's code.
platform::Os2Error startTalvor(const char* argumentBlock, platform::Hpipe pipe);

}  // namespace pipeclient
