// Where a named pipe lives on this system: a pipe name ("\pipe\" and the pipe's own name, any
// letter case) becomes a socket file in the user's private pipe directory.
//
//   platform::PipePaths paths;
//   if (platform::pipePaths("\\pipe\\demo", &paths) == platform::kNoError)
//       ::bind(fd, ..., paths.socketPath ...);
//
// The directory is $TALVOR_PIPE_DIR, else $XDG_RUNTIME_DIR/talvor, else /tmp/talvor-<uid>. It is
// created with mode 0700 and refused when it is a symbolic link, not a directory, not owned by
// the user, or writable by others. When the usual directory (not one $TALVOR_PIPE_DIR names)
// is refused, as when another user made /tmp/talvor-<uid> first, pipes go to
// <home>/.talvor-pipes instead: a directory only the user can create, as the home directory must
// be the user's own and writable by no one else. Standard error hears of it once per process.
// A program that starts another one to meet its pipes passes its directory on in
// $TALVOR_PIPE_DIR, so that both ends agree whatever the other's environment; any other
// private socket of the user (a session agent's) can take its directory from here as well.
// The pipe's own name is compared without regard to case and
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

// The variable that names the directory, for a program started to meet the pipes.
inline constexpr const char* kPipeDirectoryVariable = "TALVOR_PIPE_DIR";

// The private directory, created when missing. kAccessDenied when it is refused and no
// fallback can be had.
Os2Error pipeDirectory(std::string* directory);
// Its name only, the fallback when the usual one stands refused: nothing is created.
std::string pipeDirectoryName();

// The fallback under the home directory (from the password database), created when missing.
// kAccessDenied when the home directory is not the user's own or is writable by others.
Os2Error homePipeDirectory(std::string* directory);
// Its name only; empty when the user has no home directory.
std::string homePipeDirectoryName();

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
