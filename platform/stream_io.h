// The reads and writes of a transfer's local file on a thread of its own, which waits for the
// descriptor or for a stop: a pipe nobody feeds (or reads) holds up only that thread, and a
// stop rung on stopFd ends its wait. Errors are OS/2 codes.
//
//   platform::blockBrokenPipeSignal();      // on the thread: a reader gone is an error
//   platform::StreamResult r = platform::readWhenReady(fd, block, stop.fd());
//   if (r.status == platform::StreamStatus::Done) ... r.count bytes ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/error_codes.h"

namespace platform {

enum class StreamStatus { Done, End, Stopped, Failed };
struct StreamResult {
  StreamStatus status = StreamStatus::Failed;
  std::size_t count = 0;      // bytes moved, when Done
  Os2Error error = kNoError;  // when Failed
};

// Waits until fd can be read (or stopFd is readable: Stopped), then reads once: Done with the
// bytes, End at the end of the file or once a pipe's writers have all gone.
StreamResult readWhenReady(int fd, std::span<std::uint8_t> into, int stopFd);
// Waits until fd can be written, then writes once: Done with the bytes written (maybe fewer
// than given). A pipe whose reader has gone is Failed (kBrokenPipe).
StreamResult writeWhenReady(int fd, std::span<const std::uint8_t> from, int stopFd);

// For the calling thread: writing to a pipe nobody reads fails instead of raising SIGPIPE.
void blockBrokenPipeSignal();

// A close-on-exec duplicate of fd (the same file, sharing its offset); -1 on an error.
int duplicateDescriptor(int fd);

}  // namespace platform
