// The SEND_FILE and RECEIVE_FILE calls of this program, and CANCEL_FILE_TRANSFER (92), which
// stops one. A transfer's call blocks until the host ends the exchange, so the cancel comes
// from another thread of the program: it runs beside the call under way, never waiting for
// it, and touches nothing but the transfers' entries here. A transfer is known from the moment
// it is asked for (an hllapiAsync request, or the call itself) until its call ends; a cancel
// that comes before it has begun is kept, and the transfer ends as cancelled when it begins.
//
//   RunningTransfer running;                                  // asked for
//   running.begin('A', [&] { session.cancelTransfer(); });   // from here the host is told
//   if (running.cancelled()) return 27;      // a cancel answers 27, whatever came after it
#pragma once

#include <atomic>
#include <functional>

namespace ehllapi {

enum class CancelOutcome {
  Cancelled,   // the host has been told to stop, or will be as the transfer begins
  NoTransfer,  // no transfer of this program runs or waits to run on that session
};

class RunningTransfer {
 public:
  RunningTransfer();
  ~RunningTransfer();
  RunningTransfer(const RunningTransfer&) = delete;
  RunningTransfer& operator=(const RunningTransfer&) = delete;

  // The transfer begins on the session; tellHost asks the host to stop (the session's own
  // cancel in this process, the agent's for a session it holds). A cancel kept from before
  // applies when it named this session or none.
  void begin(char shortName, std::function<void()> tellHost);
  // Cancels this transfer, begun or not.
  void cancel();

  // Set once a cancel has been asked for: the transfer's wait ends on it.
  const std::atomic<bool>& cancelAsked() const { return cancelAsked_; }
  bool cancelled() const { return cancelAsked_.load(); }

 private:
  friend CancelOutcome cancelRunningTransfer(char shortName);
  bool begun_ = false;
  char shortName_ = 0;
  char keptFor_ = 0;  // the session a cancel before the beginning named, 0 for any
  std::function<void()> tellHost_;
  std::atomic<bool> cancelAsked_{false};
};

// The transfer an hllapiAsync request asked for, while its call runs on this thread (the
// call takes it instead of making its own).
class RequestedHere {
 public:
  explicit RequestedHere(RunningTransfer* requested);
  ~RequestedHere();
  RequestedHere(const RequestedHere&) = delete;
  RequestedHere& operator=(const RequestedHere&) = delete;
  static RunningTransfer* current();
};

// Cancels the running transfer on the session, or on any session for 0; without one, the
// first one asked for and not yet begun.
CancelOutcome cancelRunningTransfer(char shortName);

}  // namespace ehllapi
