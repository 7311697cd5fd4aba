// The lock file that marks a pipe name as in use by a live process. The lock is an flock on a
// close-on-exec descriptor, so it ends with the process that holds it, however that ends.
#pragma once

#include "platform/error_codes.h"

#include <string>

namespace platform::pipes {

// Takes the name's lock: kPipeBusy when a live process holds it.
Os2Error lockPipeName(const std::string& lockPath, int* lockFd);

// Removes the lock file and gives the lock up.
void unlockPipeName(const std::string& lockPath, int lockFd);

// True while some process holds the name's lock.
bool pipeNameLocked(const std::string& lockPath);

}  // namespace platform::pipes
