// The one host session the actions work on: opened by Connect (or the command line's host),
// kept readable after Disconnect so that the last screen and cursor still show, as s3270 keeps
// them. A name of the session table opens that session, joined in the session agent when the
// table shares it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "s3270/host_link.h"
#include "s3270/host_name.h"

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

  HostLink* session() { return link_.get(); }
  std::optional<tn3270::Snapshot> snapshot() const;
  const tn3270::SessionOptions& options() const { return options_; }
  uint16_t defaultPort() const { return defaultPort_; }
  const std::string& hostShown() const { return host_; }
  uint16_t portShown() const { return port_; }
  // The model of the session last opened (a session table's line may name its own), the
  // program's before the first.
  const tn3270::Model& model() const { return model_; }
  uint8_t modelShown() const { return model_.number; }
  // The terminal type the host was told, or the model's before any connection.
  std::string terminalName() const {
    return terminalName_.empty() ? model_.terminalType() : terminalName_;
  }
  // When the session last opened came up.
  std::chrono::steady_clock::time_point connectedAt() const { return connectedAt_; }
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

  // The script's text is UTF-8 (-utf8 or a UTF-8 locale): action lines, answers, the actions
  // a file or a started program sends, and the local files of text transfers.
  bool utf8Text = false;

 private:
  // The session a name opens, not yet up; nullptr and the reason when it cannot be had.
  std::unique_ptr<HostLink> open(const HostName& name, tn3270::SessionOptions* used,
                                 std::string* shown, std::string* error);

  tn3270::SessionOptions options_;
  uint16_t defaultPort_;
  std::unique_ptr<HostLink> link_;
  std::string host_;
  uint16_t port_ = 0;
  tn3270::Model model_ = options_.model;
  std::string terminalName_;
  bool newConnection_ = false;
  std::chrono::steady_clock::time_point connectedAt_;
};

}  // namespace s3270
