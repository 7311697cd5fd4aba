// The SEND_FILE or RECEIVE_FILE this program has running, and CANCEL_FILE_TRANSFER (92),
// which stops it. A transfer's call blocks until the host ends the exchange, so the cancel
// comes from another thread of the program: it runs beside the call under way, never waiting
// for it, and touches nothing but the running transfer's entry here.
//
//   RunningTransfer running('A', [&] { session.cancelTransfer(); });   // while the call runs
//   ... waitForTransfer(session, ft, parms, upload, &running.cancelAsked()) ...
//   if (running.cancelled()) return 27;      // a cancel answers 27, whatever came after it
#pragma once

#include <atomic>
#include <functional>

namespace ehllapi {

enum class CancelOutcome {
  Cancelled,   // the host has been told to stop; the transfer's call answers 27
  NoTransfer,  // no transfer of this program runs on that session
};

class RunningTransfer {
 public:
  // tellHost asks the host to stop: the session's own cancel in this process, the agent's for
  // a session it holds.
  RunningTransfer(char shortName, std::function<void()> tellHost);
  ~RunningTransfer();
  RunningTransfer(const RunningTransfer&) = delete;
  RunningTransfer& operator=(const RunningTransfer&) = delete;

  // Set once a cancel has been asked for: the transfer's wait ends on it.
  const std::atomic<bool>& cancelAsked() const { return cancelAsked_; }
  bool cancelled() const { return cancelAsked_.load(); }

 private:
  friend CancelOutcome cancelRunningTransfer(char shortName);
  char shortName_;
  std::function<void()> tellHost_;
  std::atomic<bool> cancelAsked_{false};
};

// Cancels the running transfer on the session, or on any session for 0.
CancelOutcome cancelRunningTransfer(char shortName);

}  // namespace ehllapi
