// The host session the actions work on, wherever it lives: in this process (a host reached over
// the network, or the built-in demo host), or in the session agent, joined as a program joins
// a session the table shares, so that the people at its terminals watch and may take over.
// After close the last screen stays readable, disconnected.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sessions/host_session.h"
#include "sessions/session_table.h"

namespace s3270 {

class HostLink {
 public:
  explicit HostLink(std::unique_ptr<sessions::HostSession> session)
      : session_(std::move(session)) {}
  ~HostLink() { close(); }
  HostLink(const HostLink&) = delete;
  HostLink& operator=(const HostLink&) = delete;

  tn3270::Snapshot snapshot() const { return session_ ? session_->snapshot() : left_; }
  tn3270::ImageHeader header() const {
    return session_ ? session_->header() : tn3270::ImageHeader{};
  }
  // Waits until the condition holds on a copy of the state, as tn3270::Session::waitUntil.
  tn3270::WaitResult waitUntil(const std::function<bool(const tn3270::Snapshot&)>& condition,
                               std::chrono::milliseconds timeout) {
    return session_ ? session_->waitUntil(condition, timeout) : tn3270::WaitResult::Disconnected;
  }
  tn3270::WaitResult waitUntilUnlocked(std::chrono::milliseconds timeout) {
    return waitUntil([](const tn3270::Snapshot& s) { return s.oia.lock == tn3270::Lock::None; },
                     timeout);
  }
  tn3270::InputStatus type(std::string_view text) {
    return session_ ? session_->type(text) : tn3270::InputStatus::NotConnected;
  }
  tn3270::InputStatus press(tn3270::Key key) {
    return session_ ? session_->press(key) : tn3270::InputStatus::NotConnected;
  }
  tn3270::InputStatus moveCursor(std::uint16_t address) {
    return session_ ? session_->moveCursor(address) : tn3270::InputStatus::NotConnected;
  }
  // The engine in this process, for what only it does (file transfers); nullptr for a
  // session in the agent.
  tn3270::Session* engine() { return session_ ? session_->engine() : nullptr; }
  // The session as the agent holds it, for what the agent runs (file transfers); nullptr for
  // one in this process.
  sessions::SharedSession* agentSession() { return session_ ? session_->agentSession() : nullptr; }
  // Ends this program's use of the session: a session of its own is closed; the agent's goes
  // on for the others.
  void close();

 private:
  std::unique_ptr<sessions::HostSession> session_;  // none once a shared session is left
  tn3270::Snapshot left_;                           // the screen a shared session was left on
};

// A session table entry's session in the agent, when it is to be shared (sessions/
// shared_session.h says when); nullptr with *error empty when it is not, nullptr and the
// reason when it is and cannot be joined.
std::unique_ptr<HostLink> joinAgent(const sessions::SessionEntry& entry, std::string* error);

}  // namespace s3270
