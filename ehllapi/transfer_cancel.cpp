#include "ehllapi/transfer_cancel.h"

#include <mutex>
#include <vector>

#include "ehllapi/functions.h"

namespace ehllapi {
namespace {

// The transfers asked for, in the order they were; a lock keeps a cancel from reaching one
// while it begins or ends.
std::mutex runningMutex;
std::vector<RunningTransfer*> transfers;
thread_local RunningTransfer* requestedHere = nullptr;

}  // namespace

RunningTransfer::RunningTransfer() {
  std::lock_guard<std::mutex> lock(runningMutex);
  transfers.push_back(this);
}

RunningTransfer::~RunningTransfer() {
  std::lock_guard<std::mutex> lock(runningMutex);
  std::erase(transfers, this);
}

void RunningTransfer::begin(char shortName, std::function<void()> tellHost) {
  std::lock_guard<std::mutex> lock(runningMutex);
  begun_ = true;
  shortName_ = shortName;
  tellHost_ = std::move(tellHost);
  if (cancelAsked_.load() && keptFor_ != 0 && keptFor_ != shortName) cancelAsked_.store(false);
}

void RunningTransfer::cancel() {
  std::lock_guard<std::mutex> lock(runningMutex);
  keptFor_ = 0;
  cancelAsked_.store(true);
  if (begun_) tellHost_();
}

RequestedHere::RequestedHere(RunningTransfer* requested) {
  requestedHere = requested;
}

RequestedHere::~RequestedHere() {
  requestedHere = nullptr;
}

RunningTransfer* RequestedHere::current() {
  return requestedHere;
}

CancelOutcome cancelRunningTransfer(char shortName) {
  std::lock_guard<std::mutex> lock(runningMutex);
  for (RunningTransfer* t : transfers) {
    if (!t->begun_ || (shortName != 0 && shortName != t->shortName_)) continue;
    t->cancelAsked_.store(true);
    t->tellHost_();
    return CancelOutcome::Cancelled;
  }
  for (RunningTransfer* t : transfers) {
    if (t->begun_ || t->cancelAsked_.load()) continue;
    t->keptFor_ = shortName;
    t->cancelAsked_.store(true);
    return CancelOutcome::Cancelled;
  }
  return CancelOutcome::NoTransfer;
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
