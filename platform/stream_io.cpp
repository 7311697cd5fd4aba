#include "platform/stream_io.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"
#include "platform/poll_wait.h"

namespace platform {
namespace {

// Waits until fd is ready one way or the stop is rung; Stopped, or nothing to say when fd is
// ready (or its wait failed, which the read or write then reports).
bool stopped(int fd, bool write, int stopFd, StreamResult* result) {
  PollEntry entries[2] = {{fd, !write, write}, {stopFd, true, false}};
  const OsError failed = pollWait(entries, -1);
  if (failed.failed()) {
    result->error = os2ErrorFromErrno(failed.number);
    return true;
  }
  if (entries[1].readable) {
    result->status = StreamStatus::Stopped;
    return true;
  }
  return false;
}

}  // namespace

StreamResult readWhenReady(int fd, std::span<std::uint8_t> into, int stopFd) {
  StreamResult result;
  for (;;) {
    if (stopped(fd, false, stopFd, &result)) return result;
    const ssize_t n = retryInterrupted([&] { return ::read(fd, into.data(), into.size()); });
    if (n > 0) return {StreamStatus::Done, std::size_t(n)};
    if (n == 0) return {StreamStatus::End};
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return {StreamStatus::Failed, 0, os2ErrorFromErrno(errno)};
  }
}

StreamResult writeWhenReady(int fd, std::span<const std::uint8_t> from, int stopFd) {
  StreamResult result;
  for (;;) {
    if (stopped(fd, true, stopFd, &result)) return result;
    const ssize_t n = retryInterrupted([&] { return ::write(fd, from.data(), from.size()); });
    if (n >= 0) return {StreamStatus::Done, std::size_t(n)};
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return {StreamStatus::Failed, 0, os2ErrorFromErrno(errno)};
  }
}

void blockBrokenPipeSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int duplicateDescriptor(int fd) {
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

}  // namespace platform
