/*
 * Ties the two break signals to SIGINT and SIGQUIT: each has a slot for the caller's handler and a
 * trampoline with the signature sigaction wants, which calls whatever the slot holds.
 */
#include "platform/signals.h"

#include <csignal>

namespace platform {

namespace {

volatile SignalHandler g_ctrlC = nullptr;
volatile SignalHandler g_ctrlBreak = nullptr;

void onCtrlC(int) {
  // The slot is read once, so a reset between the test and the call cannot leave a null pointer to
  // call.
  if (SignalHandler h = g_ctrlC) h();
}

void onCtrlBreak(int) {
  if (SignalHandler h = g_ctrlBreak) h();
}

}  // namespace

Os2Error DosSetSigHandler(SignalHandler handler, std::uint16_t action, std::uint16_t signalNumber) {
  int linuxSignal;
  volatile SignalHandler* slot;
  void (*trampoline)(int);
  switch (signalNumber) {
    case kSignalCtrlC:
      linuxSignal = SIGINT;
      slot = &g_ctrlC;
      trampoline = onCtrlC;
      break;
    case kSignalCtrlBreak:
      linuxSignal = SIGQUIT;
      slot = &g_ctrlBreak;
      trampoline = onCtrlBreak;
      break;
    default:
      return kInvalidParameter;
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  if (action == kSigActionAccept) {
    if (handler == nullptr) return kInvalidParameter;
    *slot = handler;
    sa.sa_handler = trampoline;
  } else if (action == kSigActionDefault) {
    sa.sa_handler = SIG_DFL;
  } else {
    return kInvalidParameter;
  }
  if (::sigaction(linuxSignal, &sa, nullptr) != 0) return kInvalidParameter;
  // Cleared only once the default action is in force; earlier, a signal could reach the
  // trampoline, find no handler and be lost.
  if (action == kSigActionDefault) *slot = nullptr;
  return kNoError;
}

void ignoreBrokenPipes() {
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
