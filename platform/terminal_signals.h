// The signals a full-screen program takes in its own loop instead of dying on them (the stop
// signals, Ctrl+\ and the window-size change), and the size of its terminal.
//
//   platform::SignalWatch w = platform::watchTerminalSignals();   // before any thread starts
//   ... poll w.fd with the keyboard ...
//   int signalNumber = platform::takeSignal(w.fd);
//   if (signalNumber == SIGWINCH) std::optional<TerminalSize> s = terminalSize(0);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct SignalWatch {
  int fd = -1;  // a signalfd, readable when one of the signals has come
  std::string error;
};

// Blocks SIGINT, SIGQUIT, SIGTERM, SIGHUP and SIGWINCH for the calling thread and the threads
// it starts later, ignores SIGPIPE, and returns a descriptor that receives them.
SignalWatch watchTerminalSignals();

// The signal number read off the descriptor; 0 when none was pending.
int takeSignal(int fd);

struct TerminalSize {
  uint16_t rows = 0;
  uint16_t cols = 0;
};

// The size of the terminal open on fd; nothing when fd is no terminal.
std::optional<TerminalSize> terminalSize(int fd);

}  // namespace platform
