// Starting a background program that outlives its starter: its own session (no terminal
// signals reach it), standard handles on /dev/null, reaped when it ends.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts program (a path) with the arguments (argv[0] included) and the caller's environment.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   std::string* error);

}  // namespace platform

namespace platform {

// Closes every descriptor above standard error that a starter left open, so that a program
// that outlives its starter holds none of its pipes; keep (when above 2) stays open.
void closeInheritedDescriptors(int keep = -1);

}  // namespace platform
