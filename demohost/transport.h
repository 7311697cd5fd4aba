// The byte stream under one host session: a plain socket, or TLS over one.
#pragma once

#include <cstdint>
#include <span>

#include "platform/socket_io.h"

namespace demohost {

class Transport {
 public:
  virtual ~Transport() = default;
  virtual platform::IoResult read(std::span<uint8_t> into) = 0;
  virtual platform::IoResult write(std::span<const uint8_t> from) = 0;
  // The last operation that would block needs the socket readable (a TLS handshake step),
  // not writable: the loop must not wait for writability then.
  virtual bool waitsForRead() const { return false; }
  // Input already read off the socket and buffered (TLS records): poll will not report it.
  virtual bool hasBufferedInput() const { return false; }
};

class PlainTransport : public Transport {
 public:
  explicit PlainTransport(int fd) : fd_(fd) {}
  platform::IoResult read(std::span<uint8_t> into) override {
    return platform::readSome(fd_, into);
  }
  platform::IoResult write(std::span<const uint8_t> from) override {
    return platform::writeSome(fd_, from);
  }

 private:
  int fd_;
};

}  // namespace demohost
