// A pipe (a FIFO) as the local file of a transfer, when the user asks for one; and what a
// local file is, for the reason a transfer refuses one that is not a regular file. Errors are
// OS/2 codes.
//
//   if (platform::fileKind(path) == platform::FileKind::Pipe) {
//     int fd = platform::openPipeToWrite(path, std::chrono::seconds(30), &error);
//     ...  // a reader came: write into fd, then close it
//   }
#pragma once

#include <chrono>
#include <string>

#include "platform/error_codes.h"

namespace platform {

enum class FileKind { Missing, Regular, Pipe, Other };
// What the path names, following links.
FileKind fileKind(const std::string& path);

// Opens a pipe for reading without waiting for a writer (the reads then wait for one); -1
// with kAccessDenied when the path names no pipe.
int openPipeToRead(const std::string& path, Os2Error* error);
// Opens a pipe for writing once a reader has it open, waiting up to `wait` for one; -1 with
// kAccessDenied when the path names no pipe, kTimeout when no reader came.
int openPipeToWrite(const std::string& path, std::chrono::milliseconds wait, Os2Error* error);

}  // namespace platform
