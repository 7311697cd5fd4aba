// The lock file of a pipe name: it marks the name as in use by a live process and, once the
// pipe has its peer, the pipe as connected. Both marks are locks of the open file (byte 0 for
// the name, byte 1 for the connection) on a close-on-exec descriptor, so they end with the
// process that holds them, however that ends. Others only test the marks and never hold a lock
// themselves, so a program opening the pipe can never make its creation fail.
#pragma once

#include "platform/error_codes.h"

#include <string>

namespace platform::pipes {

// Takes the name's lock: kPipeBusy when a live process holds it.
Os2Error lockPipeName(const std::string& lockPath, int* lockFd);

// Marks the pipe of the name held on lockFd as connected to its peer.
Os2Error markPipeConnected(int lockFd);

// Removes the lock file and gives the lock up.
void unlockPipeName(const std::string& lockPath, int lockFd);

// True while a live process holds the name and its pipe is connected.
bool pipeConnected(const std::string& lockPath);

}  // namespace platform::pipes
