#include "platform/terminal_modes.h"

#include <unistd.h>

#include <csignal>
#include <iterator>

namespace platform {

namespace {

struct SavedMode {
  volatile std::sig_atomic_t inUse;
  int fd;
  termios mode;
};

// Few modes are ever changed at once: the keyboard while polling, standard input while a
// line is typed invisibly.
SavedMode g_saved[4];
int g_activeChanges = 0;

// The signals that end the process and so must put the terminal back first.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
bool g_hooked[sizeof kEndingSignals / sizeof kEndingSignals[0]];

void restoreAndRaise(int signalNumber) {
  restoreTerminalModes();
  // The handler was installed with SA_RESETHAND, so the signal now takes its default action
  // once this handler returns.
  std::raise(signalNumber);
}

// Hooks only the signals left at their default action, so that a handler someone installed
// on purpose (such as the protected-parameter prompt's) stays in force.
void hookEndingSignals() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    struct sigaction current {};
    g_hooked[i] = false;
    if (::sigaction(kEndingSignals[i], nullptr, &current) != 0) continue;
    if (current.sa_handler != SIG_DFL) continue;
    struct sigaction hook {};
    hook.sa_handler = restoreAndRaise;
    hook.sa_flags = SA_RESETHAND;
    sigemptyset(&hook.sa_mask);
    g_hooked[i] = ::sigaction(kEndingSignals[i], &hook, nullptr) == 0;
  }
}

void unhookEndingSignals() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (!g_hooked[i]) continue;
    struct sigaction current {};
    ::sigaction(kEndingSignals[i], nullptr, &current);
    if (current.sa_handler == restoreAndRaise) std::signal(kEndingSignals[i], SIG_DFL);
    g_hooked[i] = false;
  }
}

}  // namespace

TerminalModeChange::TerminalModeChange(int fd, Change change) {
  termios mode{};
  if (::isatty(fd) != 1 || ::tcgetattr(fd, &mode) != 0) return;
  for (int i = 0; i < static_cast<int>(std::size(g_saved)); ++i) {
    if (g_saved[i].inUse) continue;
    g_saved[i].fd = fd;
    g_saved[i].mode = mode;
    g_saved[i].inUse = 1;
    slot_ = i;
    break;
  }
  if (slot_ < 0) return;
  if (g_activeChanges++ == 0) hookEndingSignals();
  termios changed = mode;
  change(changed);
  ::tcsetattr(fd, TCSANOW, &changed);
}

TerminalModeChange::~TerminalModeChange() {
  if (slot_ < 0) return;
  SavedMode& saved = g_saved[slot_];
  if (saved.inUse) ::tcsetattr(saved.fd, TCSANOW, &saved.mode);
  saved.inUse = 0;
  if (--g_activeChanges == 0) unhookEndingSignals();
}

void restoreTerminalModes() {
  // Newest change first, so that two changes of one terminal end at its original mode.
  for (int i = static_cast<int>(std::size(g_saved)) - 1; i >= 0; --i) {
    if (!g_saved[i].inUse) continue;
    ::tcsetattr(g_saved[i].fd, TCSANOW, &g_saved[i].mode);
    g_saved[i].inUse = 0;
  }
}

}  // namespace platform
