// Terminal modes changed for a while and put back on every way out: at the end of the change,
// in DosExit, and when a signal ends the process.
//
//   {
//       platform::TerminalModeChange raw(ttyFd, [](termios& t) { t.c_lflag &= ~ICANON; });
//       ...   // the old mode is back when raw goes out of scope
//   }
#pragma once

#include <termios.h>

namespace platform {

class TerminalModeChange {
 public:
  using Change = void (*)(termios& mode);

  // Applies change to the terminal's current mode; does nothing when fd is no terminal.
  TerminalModeChange(int fd, Change change);
  ~TerminalModeChange();
  TerminalModeChange(const TerminalModeChange&) = delete;
  TerminalModeChange& operator=(const TerminalModeChange&) = delete;

 private:
  int slot_ = -1;
};

// Puts back every terminal mode that is still changed. Async-signal-safe.
void restoreTerminalModes();

}  // namespace platform
