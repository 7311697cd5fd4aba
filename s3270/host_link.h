// The host session the actions work on, wherever it lives: in this process (a host reached over
// the network, or the built-in demo host), or in the session agent, joined as a program joins
// a session the table shares, so that the people at its terminals watch and may take over.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sessions/host_connection.h"
#include "sessions/session_table.h"
#include "tn3270/session.h"

namespace s3270 {

class HostLink {
 public:
  virtual ~HostLink() = default;

  virtual tn3270::Snapshot snapshot() const = 0;
  virtual tn3270::ImageHeader header() const = 0;
  // Waits until the condition holds on a copy of the state, as tn3270::Session::waitUntil.
  virtual tn3270::WaitResult waitUntil(
      const std::function<bool(const tn3270::Snapshot&)>& condition,
      std::chrono::milliseconds timeout) = 0;
  tn3270::WaitResult waitUntilUnlocked(std::chrono::milliseconds timeout) {
    return waitUntil([](const tn3270::Snapshot& s) { return s.oia.lock == tn3270::Lock::None; },
                     timeout);
  }
  virtual tn3270::InputStatus type(std::string_view text) = 0;
  virtual tn3270::InputStatus press(tn3270::Key key) = 0;
  virtual tn3270::InputStatus moveCursor(std::uint16_t address) = 0;
  // The engine in this process, for what only it does (file transfers); nullptr for a
  // session in the agent.
  virtual tn3270::Session* engine() = 0;
  // Ends this program's use of the session: a session of its own is closed; the agent's goes
  // on for the others. The last screen stays readable, disconnected.
  virtual void close() = 0;
};

// A session in this process.
std::unique_ptr<HostLink> localLink(sessions::HostConnection connection);

// Joins a session table entry's session in the agent when it is to be shared: one the running
// agent holds, or one whose line says share=yes (starting the agent when none runs); none with
// TALVOR_SHARE=no. nullptr with *error empty when the session is not shared; nullptr and the
// reason when it is and cannot be joined.
std::unique_ptr<HostLink> joinAgent(const sessions::SessionEntry& entry, std::string* error);

}  // namespace s3270
