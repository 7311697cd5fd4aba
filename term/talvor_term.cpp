// talvor-term: a 3270 terminal in the terminal, on a host session of its own.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal_modes.h"
#include "platform/terminal_signals.h"
#include "term/curses_display.h"
#include "term/term_options.h"
#include "term/terminal_app.h"
#include "tn3270/session.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  term::TermOptions options;
  std::string error;
  if (!term::parseTermOptions(args, options, error)) {
    std::fprintf(stderr, "talvor-term: %s\n%s", error.c_str(), term::termUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(term::termUsage(), stdout);
    return 0;
  }
  if (!term::haveTerminal(&error)) {
    std::fprintf(stderr, "talvor-term: %s\n", error.c_str());
    return 1;
  }
  // The shell's modes, put back on every way out, a signal that kills the process included.
  platform::TerminalModeChange shellModes(0, [](termios&) {});
  // Before the session's thread starts, so that these signals reach the loop only.
  platform::SignalWatch signals = platform::watchTerminalSignals();
  if (signals.fd < 0) {
    std::fprintf(stderr, "talvor-term: %s\n", signals.error.c_str());
    return 1;
  }
  std::fprintf(stderr, "talvor-term: connecting to %s ...\n", options.where.c_str());
  std::unique_ptr<tn3270::Session> session =
      tn3270::Session::open(options.target, options.session, &error);
  if (!session) {
    std::fprintf(stderr, "talvor-term: cannot connect to %s: %s\n", options.where.c_str(),
                 error.c_str());
    return 1;
  }
  return term::runTerminal(*session, options.where, options.session.model.color, signals.fd);
}
