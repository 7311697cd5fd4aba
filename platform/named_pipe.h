// Named message pipes: the server end that a client creates (DosMakeNmPipe, DosConnectNmPipe,
// DosTransactNmPipe) and the other end that a program opens by name, reads and writes.
//
//   platform::Hpipe pipe;
//   platform::DosMakeNmPipe("\\pipe\\demo", &pipe, platform::kNpOpenMode,
//                           platform::kNpPipeMode, 4096, 4096, 5000);
//   ... start the peer, then DosConnectNmPipe(pipe) until it returns 0 ...
//   DosTransactNmPipe(pipe, "* hi", 4, reply, sizeof reply, &got);
//   closeNamedPipe(pipe);
//
// A pipe is a Unix-domain SOCK_SEQPACKET socket in the user's private pipe directory
// (pipe_name.h): duplex, one message per write, and closing one end gives the other end the end
// of its input. A handle is the file descriptor and keeps its number after the connection.
// Every handle is close-on-exec, so programs started later never inherit one.
#pragma once

#include "platform/error_codes.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace platform {

using Hpipe = std::uint16_t;

// Open mode: duplex access, not inherited by started programs, no write-behind.
inline constexpr std::uint16_t kNpOpenMode = 0x4082;
// Pipe mode: connection without waiting, message pipe, message read mode, one instance.
inline constexpr std::uint16_t kNpPipeMode = 0x8501;

// Creates the pipe and listens for the one program that will open it. kPipeBusy when a live
// pipe of that name exists (a socket file left by an ended process is replaced);
// kPathNotFound when the name is not a pipe name; kInvalidParameter for modes other than the
// ones above.
Os2Error DosMakeNmPipe(const char* name, Hpipe* handle, std::uint16_t openMode,
                       std::uint16_t pipeMode, std::uint16_t outBufferSize,
                       std::uint16_t inBufferSize, std::uint32_t timeoutMs);

// Tells the pipe which process the client started to open it: only that process or one of its
// descendants is then accepted as the peer.
Os2Error expectNamedPipePeer(Hpipe handle, pid_t startedProcess);

// Returns at once: kNoError once the peer has opened its end, kPipeNotConnected until then.
// A peer of another user, or not the started process when one is expected, is turned away
// and the pipe goes on waiting for its real peer.
Os2Error DosConnectNmPipe(Hpipe handle);

// Sends one message and waits, without a time-out, for one reply message. kMoreData when the
// reply is longer than the buffer (the buffer holds its start), kBrokenPipe when the peer has
// gone, kPipeNotConnected before the connection, kInvalidHandle for a handle that is not a
// pipe created by this process and still open.
Os2Error DosTransactNmPipe(Hpipe handle, const void* message, std::size_t messageLength,
                           void* reply, std::size_t replySize, std::size_t* bytesRead);

// True for a server handle that DosMakeNmPipe gave in this process and that is still open.
bool isOwnNamedPipe(Hpipe handle);

// Opens the other end of a pipe by name. Read-only access shuts the write side, so nothing can
// be sent through it. kFileNotFound when no such pipe exists (a pipe still being made or being
// closed is not there), kPipeBusy when it has its peer.
Os2Error openNamedPipe(const char* name, bool readWrite, int* fd);

// True when the descriptor is a pipe end of this process; *readOnly tells whether it was
// opened for reading only.
bool namedPipeReadOnly(int fd, bool* readOnly);

// True when the descriptor is a named message pipe (either end).
bool isNamedPipe(int fd);

// Reads one message, at most size bytes of it; the remainder of a longer message comes with
// the next reads, nothing is lost. 0 bytes at the end of input (or for an empty message).
Os2Error readNamedPipe(int fd, void* buffer, std::size_t size, std::size_t* bytesRead);

// Writes the bytes as one message. A reader that has gone gives kBrokenPipe, never a signal.
Os2Error writeNamedPipe(int fd, const void* data, std::size_t length, std::size_t* bytesWritten);

// Closes either end and, for a server handle, removes its files. kInvalidHandle, touching
// nothing, for a descriptor that is not a pipe end of this process.
Os2Error closeNamedPipe(int fd);

}  // namespace platform
