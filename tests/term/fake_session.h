// A session for the unit tests: answers every call from its fields. Tests override what they
// need.
#pragma once

#include <memory>
#include <string>

#include "sessions/host_session.h"
#include "term/term_session.h"

namespace term {

class FakeSession : public sessions::HostSession {
 public:
  tn3270::Snapshot snapshot() const override { return {}; }
  tn3270::ImageHeader header() const override { return {}; }
  tn3270::ImageHeader copyText(std::uint16_t, std::span<char>) const override { return {}; }
  sessions::SessionStatus status() const override { return {}; }
  tn3270::WaitResult waitUntil(const std::function<bool(const tn3270::Snapshot&)>&,
                               std::chrono::milliseconds) override {
    return tn3270::WaitResult::TimedOut;
  }
  tn3270::InputStatus type(std::string_view) override { return tn3270::InputStatus::Ok; }
  tn3270::InputStatus press(tn3270::Key) override { return tn3270::InputStatus::Ok; }
  tn3270::InputStatus moveCursor(std::uint16_t) override { return tn3270::InputStatus::Ok; }
  tn3270::InputStatus putText(std::uint16_t, std::string_view) override {
    return tn3270::InputStatus::Ok;
  }
  tn3270::InputStatus putField(std::uint16_t, std::string_view) override {
    return tn3270::InputStatus::Ok;
  }
  tn3270::Session* engine() override { return nullptr; }
  bool shared() const override { return false; }
  std::optional<std::uint32_t> terminals() const override { return std::nullopt; }
  bool takenOver() const override { return false; }
  sessions::agent::RegionState view() override { return {}; }
  int changeFd() override { return -1; }
  void drainChanges() override {}
  int hangUpFd() const override { return -1; }
  bool readOnly() const override { return false; }
  void leave() override {}
  bool closeSession(std::string*) override { return true; }
  bool takeOver(bool, std::string*) override { return false; }
  bool endedOnPurpose() override { return onPurpose; }

  bool onPurpose = false;
};

// A terminal's session over a FakeSession, opened again by an opener that counts its calls
// and fails with reopenRefusal when that is not empty.
struct FakeTermSession {
  FakeSession* fake = new FakeSession;  // owned by term
  std::string reopenRefusal;
  int reopens = 0;
  TermSession term{std::unique_ptr<sessions::HostSession>(fake), SessionNaming{0, {}, "fake"},
                   [this](std::string* why) -> std::unique_ptr<sessions::HostSession> {
                     ++reopens;
                     if (!reopenRefusal.empty()) {
                       *why = reopenRefusal;
                       return nullptr;
                     }
                     fake = new FakeSession;
                     return std::unique_ptr<sessions::HostSession>(fake);
                   }};
};

}  // namespace term
