#include "ehllapi/transfer_cancel.h"

#include <mutex>

#include "ehllapi/functions.h"
#include "sessions/report.h"

namespace ehllapi {
namespace {

// Calls are one at a time, so one transfer runs at most; the lock keeps the cancel from
// reaching it while it ends.
std::mutex runningMutex;
RunningTransfer* running = nullptr;

}  // namespace

RunningTransfer::RunningTransfer(char shortName, tn3270::Session* session)
    : shortName_(shortName), session_(session) {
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
  if (running->session_ == nullptr) return CancelOutcome::InAgent;
  running->cancelAsked_.store(true);
  running->session_->cancelTransfer();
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
    case CancelOutcome::InAgent:
      sessions::reportProblem(
          "CANCEL_FILE_TRANSFER: the transfer runs in talvor-agent, which takes no cancel while "
          "it runs; its TIMEOUT= ends it");
      return kRcSystemError;
  }
  return kRcSystemError;
}

}  // namespace ehllapi
