// A session port for the unit tests: answers every call from its fields, and counts what
// was asked of it. Tests override what they need.
#pragma once

#include <string>

#include "term/session_port.h"

namespace term {

class FakePort : public SessionPort {
 public:
  PortState state() override { return shown; }
  int changeFd() const override { return -1; }
  void drainChanges() override {}
  tn3270::InputStatus press(tn3270::Key) override { return tn3270::InputStatus::Ok; }
  tn3270::InputStatus type(std::string_view) override { return tn3270::InputStatus::Ok; }
  bool readOnly() const override { return false; }
  std::string describe() override { return {}; }
  std::string programsUsing() override { return {}; }
  int hangUpFd() const override { return -1; }
  void leave() override {}
  bool closeSession(std::string*) override { return true; }
  bool takeOver(bool, std::string*) override { return false; }
  bool reopen(std::string* why) override {
    ++reopens;
    if (!reopenRefusal.empty()) *why = reopenRefusal;
    return reopenRefusal.empty();
  }
  bool endedOnPurpose() override { return onPurpose; }

  PortState shown;
  std::string reopenRefusal;  // reopen() fails with it when not empty
  int reopens = 0;
  bool onPurpose = false;
};

}  // namespace term
