// A host session as a program uses it: either one that lives in this process, or one that the
// session agent holds and this program has joined (sessions/shared_session.h). Both give the
// same consistent copies, waits and input.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/poll_wait.h"
#include "sessions/host_connection.h"
#include "sessions/region.h"
#include "tn3270/session.h"

namespace sessions {

class SharedSession;

// A session's state without its screen: what its OIA shows, and whether a person has taken it
// over.
struct SessionStatus {
  tn3270::Oia oia;
  const tn3270::CodePage* codePage = &tn3270::defaultCodePage();
  bool takenOver = false;
};

class HostSession {
 public:
  virtual ~HostSession() = default;

  virtual tn3270::Snapshot snapshot() const = 0;
  // The screen as text and the state it was taken with, as tn3270::Session gives them.
  virtual tn3270::ImageHeader header() const = 0;
  virtual tn3270::ImageHeader copyText(std::uint16_t from, std::span<char> out) const = 0;
  virtual SessionStatus status() const = 0;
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
  virtual tn3270::InputStatus putText(std::uint16_t address, std::string_view text) = 0;
  virtual tn3270::InputStatus putField(std::uint16_t address, std::string_view text) = 0;

  // The engine in this process, for file transfers; nullptr for a shared session.
  virtual tn3270::Session* engine() = 0;
  virtual bool shared() const = 0;

  // How many terminals show the session: nothing for a session in this process, which has
  // none.
  virtual std::optional<std::uint32_t> terminals() const = 0;

  // The session as the agent holds it, for the functions that reach the people at its
  // terminals (the key and close intercepts); nullptr for a session in the process.
  virtual SharedSession* agentSession() { return nullptr; }
  // A person at a terminal has taken the session over: this program's writes wait for the
  // hand-back (a minute at most, then they answer as a busy keyboard).
  virtual bool takenOver() const = 0;

  // What a terminal shows and does with the session.
  //
  // The state with who holds what (nobody, in the process). A shared session keeps the last
  // image it read: once its agent has gone, or this client has left, that image stays,
  // disconnected, with the reason.
  virtual agent::RegionState view() = 0;
  // Readable after the session has changed, for a loop that waits on descriptors (the watch
  // starts at the first call); drainChanges() empties it.
  virtual int changeFd() = 0;
  virtual void drainChanges() = 0;
  // A descriptor whose hang-up says the session's holder has gone; -1 for none.
  virtual int hangUpFd() const = 0;
  // True when this client never sends input.
  virtual bool readOnly() const = 0;
  // This client is done with the session: one in the process closes, a shared one is left
  // running in the agent.
  virtual void leave() = 0;
  // The session ends, shared or not. False with a reason when it may not.
  virtual bool closeSession(std::string* why) = 0;
  // A person takes the keyboard from the programs (held), or hands it back. False with a
  // reason when it cannot be done.
  virtual bool takeOver(bool held, std::string* why) = 0;
  // After the connection has ended: true when someone ended it on purpose (a close, a detach,
  // the agent's end), not the host or the network.
  virtual bool endedOnPurpose() = 0;
};

// A session in this process.
class LocalSession final : public HostSession, private tn3270::ChangeListener {
 public:
  explicit LocalSession(sessions::HostConnection connection) : connection_(std::move(connection)) {}
  ~LocalSession() override {
    if (changed_) connection_.session->setChangeListener(nullptr);
  }

  tn3270::Snapshot snapshot() const override { return connection_.session->snapshot(); }
  tn3270::ImageHeader header() const override { return connection_.session->header(); }
  tn3270::ImageHeader copyText(std::uint16_t from, std::span<char> out) const override {
    return connection_.session->copyText(from, out);
  }
  SessionStatus status() const override {
    tn3270::Snapshot shot = connection_.session->snapshot();
    return {std::move(shot.oia), shot.codePage, false};
  }
  tn3270::WaitResult waitUntil(const std::function<bool(const tn3270::Snapshot&)>& condition,
                               std::chrono::milliseconds timeout) override {
    return connection_.session->waitUntil(condition, timeout);
  }
  tn3270::InputStatus type(std::string_view text) override {
    return connection_.session->type(text);
  }
  tn3270::InputStatus press(tn3270::Key key) override { return connection_.session->press(key); }
  tn3270::InputStatus moveCursor(std::uint16_t address) override {
    return connection_.session->moveCursor(address);
  }
  tn3270::InputStatus putText(std::uint16_t address, std::string_view text) override {
    return connection_.session->putText(address, text);
  }
  tn3270::InputStatus putField(std::uint16_t address, std::string_view text) override {
    return connection_.session->putField(address, text);
  }
  tn3270::Session* engine() override { return connection_.session.get(); }
  bool shared() const override { return false; }
  std::optional<std::uint32_t> terminals() const override { return std::nullopt; }
  bool takenOver() const override { return false; }

  agent::RegionState view() override { return {connection_.session->snapshot(), {}}; }
  int changeFd() override {
    if (!changed_) {
      changed_ = std::make_unique<platform::Waker>();
      connection_.session->setChangeListener(this);
      // For what changed before the watch began.
      changed_->ring();
    }
    return changed_->fd();
  }
  void drainChanges() override {
    if (changed_) changed_->drain();
  }
  int hangUpFd() const override { return -1; }
  bool readOnly() const override { return false; }
  void leave() override { connection_.session->close(); }
  bool closeSession(std::string*) override {
    connection_.session->close();
    return true;
  }
  bool takeOver(bool, std::string* why) override {
    *why = "no program shares this session: nothing to take over";
    return false;
  }
  bool endedOnPurpose() override { return false; }

 private:
  void sessionChanged() override { changed_->ring(); }

  sessions::HostConnection connection_;
  std::unique_ptr<platform::Waker> changed_;  // from the first changeFd()
};

}  // namespace sessions
