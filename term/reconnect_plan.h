// When talvor-term --reconnect opens a lost session again on its own: kDelayMs after the
// connection ended, then kDelayMs after each try that failed, kTries tries in all; after that
// only the reconnect key does. Times are milliseconds of a steady clock.
//
//   ReconnectPlan plan(true);
//   plan.lost(now);                  // the host closed the connection
//   if (plan.due(later)) { if (reopen()) plan.connected(); else plan.failed(later); }
#pragma once

#include <cstdint>

namespace term {

class ReconnectPlan {
 public:
  static constexpr int64_t kDelayMs = 5000;
  static constexpr int kTries = 12;

  explicit ReconnectPlan(bool automatic) : automatic_(automatic) {}

  // The connection has ended: the first try is planned (with --reconnect).
  void lost(int64_t nowMs);
  // A try has failed: the next one is planned, while tries are left.
  void failed(int64_t nowMs);
  // Connected again (by a try or by the key): nothing is planned.
  void connected();

  bool due(int64_t nowMs) const { return pending_ && nowMs >= dueMs_; }
  // How long until the next try; -1 when none is planned.
  int msUntilDue(int64_t nowMs) const;
  bool pending() const { return pending_; }
  // The number of the next try, 1 to kTries; the tries made so far when none is left.
  int tryNumber() const { return tries_ + (pending_ ? 1 : 0); }

 private:
  bool automatic_;
  bool pending_ = false;
  int tries_ = 0;  // failed since the loss
  int64_t dueMs_ = 0;
};

}  // namespace term
