// The far ends of the channels an interpreter test talks through: a message pipe whose
// messages can be read one by one, a byte stream, and standard output captured for a while.
// The platform keeps what kind each descriptor number is until it is closed through it; a
// descriptor the test closes or redirects itself is forgotten there too, so that the next test
// that gets the same number (a terminal, say) is not taken for the old kind.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/handle_kinds.h"
#include "platform/handles.h"

namespace testing_support {

// A connected pair: the interpreter gets handle(), the test reads what it wrote.
class ReplyChannel {
 public:
  // SOCK_SEQPACKET for a message pipe, SOCK_STREAM for a byte stream.
  explicit ReplyChannel(int type = SOCK_STREAM) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, type, 0, fds), 0);
    near_ = fds[0];
    far_ = fds[1];
    ::fcntl(far_, F_SETFL, O_NONBLOCK);
  }
  ~ReplyChannel() {
    platform::forgetHandleKind(near_);
    ::close(near_);
    ::close(far_);
  }
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;

  platform::Handle handle() const { return static_cast<platform::Handle>(near_); }
  int farEnd() const { return far_; }

  // Every message (or, on a stream, every chunk) written so far.
  std::vector<std::string> messages() {
    std::vector<std::string> all;
    char buffer[8192];
    for (;;) {
      ssize_t n = ::recv(far_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      all.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    return all;
  }

  std::string text() {
    std::string all;
    for (const std::string& m : messages()) all += m;
    return all;
  }

 private:
  int near_ = -1;
  int far_ = -1;
};

// Standard output (handle 1) goes to a file while this lives.
class StandardOutputCapture {
 public:
  StandardOutputCapture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(file_), STDOUT_FILENO);
    platform::forgetHandleKind(STDOUT_FILENO);
  }
  ~StandardOutputCapture() {
    restore();
    std::fclose(file_);
  }
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

  // Ends the capture and gives what was written.
  std::string text() {
    restore();
    std::string all;
    std::rewind(file_);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) all.append(buffer, n);
    return all;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    platform::forgetHandleKind(STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

}  // namespace testing_support
