#include "term/reconnector.h"

namespace term {

std::optional<std::string> Reconnector::observe(const tn3270::Oia& oia, int64_t nowMs) {
  const bool connected = oia.connection != tn3270::ConnectionState::Disconnected;
  if (connected) {
    if (lost_) plan_.connected();
    lost_ = false;
    return std::nullopt;
  }
  if (lost_) return std::nullopt;
  lost_ = true;
  if (!port_.session().endedOnPurpose()) plan_.lost(nowMs);
  const std::string why =
      oia.disconnectReason.empty() ? std::string("not connected") : oia.disconnectReason;
  return why + " " + whatNext();
}

bool Reconnector::attempt(int64_t nowMs, std::string* message) {
  if (!lost_) {
    *message = "the session is open: nothing to open again";
    return false;
  }
  std::string why;
  if (port_.reopen(&why)) {
    lost_ = false;
    plan_.connected();
    *message = "the session is open again";
    return true;
  }
  plan_.failed(nowMs);
  *message = "cannot reopen: " + why;
  if (automatic_ && !plan_.pending()) {
    *message += "; " + std::to_string(ReconnectPlan::kTries) + " tries made";
  }
  *message += " " + whatNext();
  return false;
}

std::string Reconnector::whatNext() const {
  if (!plan_.pending()) return "(" + keyLabel_ + " opens it again)";
  return "(retry " + std::to_string(plan_.tryNumber()) + "/" +
         std::to_string(ReconnectPlan::kTries) + " in " +
         std::to_string(ReconnectPlan::kDelayMs / 1000) + " s, " + keyLabel_ + " now)";
}

}  // namespace term
