// One host connection as the session thread sees it: a non-blocking socket, with TLS on top
// for tn3270s:// targets. TLS verifies the host's certificate chain (the system's store, or
// the cafile given) and its name (or IP address) by default, sends SNI, and can present a
// client certificate; verify=no is the only way to skip the checks.
//
//   std::string error;
//   auto c = Connection::open(target, options, &error);   // TCP + TLS handshake, time-out bound
//   platform::IoResult r = c->read(buffer);                 // Done, WouldBlock, Closed, Failed
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "platform/socket_io.h"
#include "tn3270/session_options.h"

namespace tn3270 {

class Connection {
 public:
  static std::unique_ptr<Connection> open(const Target& target, const SessionOptions& options,
                                          std::string* error);
  static std::unique_ptr<Connection> adopt(int fd);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd() const { return fd_; }
  bool isTls() const { return tls_ != nullptr; }
  // Turns the plain connection into a TLS one (START_TLS), with the checks of the options,
  // by the deadline; false and the reason when the handshake fails.
  bool startTls(const Target& target, const TlsOptions& options,
                std::chrono::steady_clock::time_point deadline, std::string* error);

  // As platform::readSome/writeSome (lastError() says why after Failed). After a would-block, wait
  // for the socket to become writable when wantsWrite() (TLS may need that even for a read), else
  // readable.
  platform::IoResult read(std::span<uint8_t> into);
  platform::IoResult write(std::span<const uint8_t> from);
  bool wantsWrite() const { return wantWrite_; }
  // Bytes TLS has decrypted but not handed out yet: read again before waiting.
  bool hasPending() const;
  const std::string& lastError() const { return error_; }

  class Tls;

 private:
  Connection(int fd, std::unique_ptr<Tls> tls);
  static std::unique_ptr<Tls> handshake(int fd, const Target& target, const TlsOptions& t,
                                        std::chrono::steady_clock::time_point deadline,
                                        std::string* error);

  int fd_;
  std::unique_ptr<Tls> tls_;
  bool wantWrite_ = false;
  std::string error_;
};

}  // namespace tn3270
