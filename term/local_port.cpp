#include "term/local_port.h"

namespace term {

LocalPort::LocalPort(std::unique_ptr<tn3270::Session> session, std::string where,
                     tn3270::Target target, tn3270::SessionOptions options)
    : session_(std::move(session)),
      where_(std::move(where)),
      target_(std::move(target)),
      options_(std::move(options)) {
  watcher_ = std::thread([this] { watch(); });
}

LocalPort::~LocalPort() {
  // Closing ends the watcher's wait.
  session_->close();
  // Join before the members go, as the thread still uses them.
  watcher_.join();
}

bool LocalPort::reopen(std::string* why) {
  std::unique_ptr<tn3270::Session> fresh = tn3270::Session::open(target_, options_, why);
  if (!fresh) return false;
  // The watcher of the old session ends once it is closed.
  session_->close();
  watcher_.join();
  session_ = std::move(fresh);
  watcher_ = std::thread([this] { watch(); });
  changed_.ring();
  return true;
}

PortState LocalPort::state() {
  PortState state;
  state.snapshot = session_->snapshot();
  return state;
}

// Rings the loop awake whenever the session changes, until it is disconnected.
void LocalPort::watch() {
  uint64_t screenSeen = 0, oiaSeen = 0, alarmsSeen = 0;
  while (true) {
    tn3270::WaitResult r = session_->waitUntil(
        [&](const tn3270::Snapshot& s) {
          if (s.screenUpdates == screenSeen && s.oiaUpdates == oiaSeen && s.alarms == alarmsSeen)
            return false;
          screenSeen = s.screenUpdates;
          oiaSeen = s.oiaUpdates;
          alarmsSeen = s.alarms;
          return true;
        },
        std::chrono::hours(24));
    // Rings after a timeout too, and before returning on disconnection, so the loop wakes to see
    // it.
    changed_.ring();
    if (r == tn3270::WaitResult::Disconnected) return;
  }
}

}  // namespace term
