// A host session of the terminal's own (talvor-term tn3270://...).
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/poll_wait.h"
#include "term/session_port.h"
#include "tn3270/session.h"

namespace term {

class LocalPort : public SessionPort {
 public:
  // The session opened to target with options; reopen() opens it the same way again.
  LocalPort(std::unique_ptr<tn3270::Session> session, std::string where, tn3270::Target target,
            tn3270::SessionOptions options);
  ~LocalPort() override;

  PortState state() override;
  int changeFd() const override { return changed_.fd(); }
  void drainChanges() override { changed_.drain(); }
  int hangUpFd() const override { return -1; }
  tn3270::InputStatus press(tn3270::Key key) override { return session_->press(key); }
  tn3270::InputStatus type(std::string_view text) override { return session_->type(text); }
  bool readOnly() const override { return false; }
  std::string describe() override { return where_; }
  std::string programsUsing() override { return {}; }
  void leave() override { session_->close(); }
  bool closeSession(std::string*) override {
    session_->close();
    return true;
  }
  bool takeOver(bool, std::string* why) override {
    *why = "no program shares this session: nothing to take over";
    return false;
  }
  bool reopen(std::string* why) override;
  // Only the host or the network ends it; the terminal's own close ends the terminal too.
  bool endedOnPurpose() override { return false; }

 private:
  void watch();

  std::unique_ptr<tn3270::Session> session_;
  std::string where_;
  tn3270::Target target_;
  tn3270::SessionOptions options_;
  platform::Waker changed_;
  // Declared last, after the members its thread uses.
  std::thread watcher_;
};

}  // namespace term
