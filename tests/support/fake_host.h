// The host end of a test connection: sends recorded bytes and reads what the client sends,
// waiting on the socket (a generous time-out only guards against a hung test).
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/hex.h"

namespace tn3270::test {

class FakeHost {
 public:
  explicit FakeHost(int fd) : fd_(fd) {}
  ~FakeHost() { closeNow(); }

  // False when the client has gone before all the bytes went.
  bool send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  bool send(const char* h) { return send(hex(h)); }

  // Reads until the bytes received so far end with `tail`; returns them all (and forgets them).
  std::vector<uint8_t> readUntil(const std::vector<uint8_t>& tail) {
    while (!endsWith(tail)) {
      if (!readMore()) break;
    }
    std::vector<uint8_t> out;
    out.swap(received_);
    return out;
  }
  std::string readRecord() { return toHex(readUntil(hex("FF EF"))); }
  std::string readExactly(size_t n) {
    while (received_.size() < n && readMore()) {
    }
    std::vector<uint8_t> out(received_.begin(), received_.begin() + std::min(n, received_.size()));
    received_.erase(received_.begin(), received_.begin() + static_cast<long>(out.size()));
    return toHex(out);
  }

  void closeNow() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  bool endsWith(const std::vector<uint8_t>& tail) const {
    return received_.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), received_.end() - static_cast<long>(tail.size()));
  }
  bool readMore() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) return false;
    uint8_t buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    received_.insert(received_.end(), buf, buf + n);
    return true;
  }

  int fd_;
  std::vector<uint8_t> received_;
};

}  // namespace tn3270::test
