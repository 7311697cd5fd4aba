// A host session as the EHLLAPI functions use it: either one that lives in this process, or
// one that the session agent holds and this program has joined (ehllapi/shared_session.h).
// Both give the same consistent copies, waits and input.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "ehllapi/return_codes.h"
#include "sessions/host_connection.h"
#include "sessions/protocol.h"
#include "tn3270/session.h"

namespace ehllapi {

class SharedSession;

class HostSession {
 public:
  virtual ~HostSession() = default;

  virtual tn3270::Snapshot snapshot() const = 0;
  // The screen as text and the state it was taken with, as tn3270::Session gives them.
  virtual tn3270::ImageHeader header() const = 0;
  virtual tn3270::ImageHeader copyText(std::uint16_t from, std::span<char> out) const = 0;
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

  // RESERVE and the key intercept. In the process nobody else can hold them; in the agent one
  // program at a time does (kRcInhibited while another holds it).
  virtual ReturnCode claim(agent::ClaimKind kind, bool held) = 0;

  // The engine in this process, for file transfers; nullptr for a shared session.
  virtual tn3270::Session* engine() = 0;
  // A transfer of a shared session, run by the agent with the local file's descriptor (the
  // caller keeps its own); nothing, with a reason, when it cannot run.
  virtual std::optional<agent::TransferDone> remoteTransfer(const agent::Transfer& request, int fd,
                                                            std::string* error) = 0;
  virtual bool shared() const = 0;

  // A name the program gives the session's window (or its reset), shown by the terminals
  // attached to a shared session; kRcSystemError when the agent cannot be told. And how many
  // terminals show the session: nothing for a session in this process, which has none.
  virtual ReturnCode nameWindow(const agent::WindowName& name) = 0;
  virtual std::optional<std::uint32_t> terminals() const = 0;

  // The session as the agent holds it, for the functions that reach the people at its
  // terminals (the key and close intercepts); nullptr for a session in the process.
  virtual SharedSession* agentSession() { return nullptr; }
  // A person at a terminal has taken the session over: this program's writes wait for the
  // hand-back (a minute at most, then they answer as a busy keyboard).
  virtual bool takenOver() const = 0;
};

// A session in this process.
class LocalSession final : public HostSession {
 public:
  explicit LocalSession(sessions::HostConnection connection) : connection_(std::move(connection)) {}

  tn3270::Snapshot snapshot() const override { return connection_.session->snapshot(); }
  tn3270::ImageHeader header() const override { return connection_.session->header(); }
  tn3270::ImageHeader copyText(std::uint16_t from, std::span<char> out) const override {
    return connection_.session->copyText(from, out);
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
  ReturnCode claim(agent::ClaimKind, bool) override { return kRcOk; }
  tn3270::Session* engine() override { return connection_.session.get(); }
  std::optional<agent::TransferDone> remoteTransfer(const agent::Transfer&, int,
                                                    std::string* error) override {
    *error = "the session is not shared";
    return std::nullopt;
  }
  bool shared() const override { return false; }
  ReturnCode nameWindow(const agent::WindowName&) override { return kRcOk; }
  std::optional<std::uint32_t> terminals() const override { return std::nullopt; }
  bool takenOver() const override { return false; }

 private:
  sessions::HostConnection connection_;
};

}  // namespace ehllapi
