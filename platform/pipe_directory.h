// Where a named pipe lives on this system: a pipe name ("\pipe\" and the pipe's own name, any
// letter case) becomes a socket file in the user's private pipe directory.
//
//   platform::PipePaths paths;
//   if (platform::pipePaths("\\pipe\\demo", &paths) == platform::kNoError)
//       ::bind(fd, ..., paths.socketPath ...);
//
// The directory is $TALVOR_PIPE_DIR, else $XDG_RUNTIME_DIR/talvor, else /tmp/talvor-<uid>. It is
// created with mode 0700 and refused when it is a symbolic link, not a directory, not owned by
// the user, or writable by others. The pipe's own name is compared without regard to case and
// encoded into one file name that cannot leave the directory; a name too long for a socket
// address is replaced by a fixed-length digest of it.
#pragma once

#include "platform/error_codes.h"
#include "platform/pipe_names.h"

#include <string>
#include <string_view>

namespace platform {

// The pipe's own name turned into a safe file name: lower case letters, digits, '-' and '_'
// stand for themselves, every other byte is written as '%' and two hex digits. The result
// never contains '/' or '.', so it is never "." or ".." and never a path.
std::string encodePipeOwnName(std::string_view ownName);

// The private directory, created when missing. kAccessDenied when it is refused.
Os2Error pipeDirectory(std::string* directory);
// Its name only: nothing is created or checked.
std::string pipeDirectoryName();

struct PipePaths {
  std::string socketPath;  // the socket file, short enough for a socket address
  std::string lockPath;    // held locked by the process that owns the pipe
};

// The files of a pipe name in the private directory. kPathNotFound when the name is not a
// pipe name or its own name is empty.
Os2Error pipePaths(std::string_view pipeName, PipePaths* paths);

// The same, for a given directory (tests use it without touching the environment).
Os2Error pipePathsIn(const std::string& directory, std::string_view pipeName, PipePaths* paths);

}  // namespace platform
