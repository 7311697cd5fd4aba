// The one host session the actions work on: opened by Connect (or the command line's host),
// kept readable after Disconnect so that the last screen and cursor still show, as s3270 keeps
// them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "demohost/embedded.h"
#include "s3270/host_name.h"
#include "tn3270/session.h"

namespace s3270 {

class Emulator {
 public:
  explicit Emulator(tn3270::SessionOptions options, uint16_t defaultPort)
      : options_(std::move(options)), defaultPort_(defaultPort) {}

  // Opens the session and waits until the host has the terminal in 3270 mode with the
  // keyboard free, or the connect time-out passes. False and the reason on failure.
  bool connect(const HostName& name, std::string* error);
  void disconnect();
  bool connected() const;

  tn3270::Session* session() { return session_.get(); }
  std::optional<tn3270::Snapshot> snapshot() const;
  const tn3270::SessionOptions& options() const { return options_; }
  uint16_t defaultPort() const { return defaultPort_; }
  const std::string& hostShown() const { return host_; }
  uint16_t portShown() const { return port_; }
  // True once after each connection that came up (for the login macro).
  bool takeNewConnection() { return std::exchange(newConnection_, false); }

  // Wait(Output) waits for host output since the screen was last read (Ascii) or, before
  // that, since the connection began.
  uint64_t outputSeen = 0;

  // What Snap saved last: the screen and the status line without its time.
  struct Saved {
    tn3270::Snapshot shot;
    std::string status;
  };
  std::optional<Saved> snap;

 private:
  tn3270::SessionOptions options_;
  uint16_t defaultPort_;
  std::unique_ptr<demohost::EmbeddedHost> demo_;
  std::unique_ptr<tn3270::Session> session_;
  std::string host_;
  uint16_t port_ = 0;
  bool newConnection_ = false;
};

}  // namespace s3270
