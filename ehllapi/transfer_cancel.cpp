#include "ehllapi/transfer_cancel.h"

#include <mutex>

#include "ehllapi/functions.h"

namespace ehllapi {
namespace {

// Calls are one at a time, so one transfer runs at most; the lock keeps the cancel from
// reaching it while it ends.
std::mutex runningMutex;
RunningTransfer* running = nullptr;

}  // namespace

RunningTransfer::RunningTransfer(char shortName, std::function<void()> tellHost)
    : shortName_(shortName), tellHost_(std::move(tellHost)) {
  std::lock_guard<std::mutex> lock(runningMutex);
  running = this;
}

RunningTransfer::~RunningTransfer() {
  std::lock_guard<std::mutex> lock(runningMutex);
  if (running == this) running = nullptr;
}

CancelOutcome cancelRunningTransfer(char shortName) {
  std::lock_guard<std::mutex> lock(runningMutex);
  if (running == nullptr || (shortName != 0 && shortName != running->shortName_)) {
    return CancelOutcome::NoTransfer;
  }
  running->cancelAsked_.store(true);
  running->tellHost_();
  return CancelOutcome::Cancelled;
}

// CANCEL_FILE_TRANSFER: +0 the PSID, a blank or NUL for the transfer on any session. It runs
// beside the transfer's own call, so it reads nothing of the application's state.
ReturnCode cancelFileTransfer(Application&, Call& call) {
  const char byte = call.byte(0);
  char shortName = 0;
  if (byte >= 'a' && byte <= 'z') {
    shortName = char(byte - 'a' + 'A');
  } else if (byte >= 'A' && byte <= 'Z') {
    shortName = byte;
  } else if (byte != ' ' && byte != '\0') {
    return kRcNotConnected;
  }
  switch (cancelRunningTransfer(shortName)) {
    case CancelOutcome::Cancelled:
      return kRcOk;
    case CancelOutcome::NoTransfer:
      return kRcNoPriorStart;
  }
  return kRcSystemError;
}

}  // namespace ehllapi
