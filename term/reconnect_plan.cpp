#include "term/reconnect_plan.h"

#include <algorithm>

namespace term {

void ReconnectPlan::lost(int64_t nowMs) {
  tries_ = 0;
  pending_ = automatic_;
  dueMs_ = nowMs + kDelayMs;
}

void ReconnectPlan::failed(int64_t nowMs) {
  if (pending_) ++tries_;
  pending_ = automatic_ && tries_ < kTries;
  dueMs_ = nowMs + kDelayMs;
}

void ReconnectPlan::connected() {
  pending_ = false;
  tries_ = 0;
}

int ReconnectPlan::msUntilDue(int64_t nowMs) const {
  if (!pending_) return -1;
  return static_cast<int>(std::clamp<int64_t>(dueMs_ - nowMs, 0, kDelayMs));
}

}  // namespace term
