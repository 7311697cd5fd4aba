// talvor-term: a 3270 terminal in the terminal, on a session the agent holds or on a host
// session of its own.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal_modes.h"
#include "platform/terminal_signals.h"
#include "sessions/session_table.h"
#include "sessions/shared_session.h"
#include "term/curses_display.h"
#include "term/term_conf_file.h"
#include "term/term_options.h"
#include "term/term_session.h"
#include "term/terminal_app.h"
#include "tn3270/session.h"

namespace {

// The session of the table, attached in the agent; nothing, with a reason, when it cannot be.
std::unique_ptr<term::TermSession> attachShared(const term::TermOptions& options, bool* colour,
                                                std::string* error) {
  sessions::SessionTable table = sessions::loadSessionTable();
  if (!table.errors.empty()) {
    *error = table.errors[0];
    for (std::size_t i = 1; i < table.errors.size(); ++i) *error += "; " + table.errors[i];
    return nullptr;
  }
  const sessions::SessionEntry* entry = table.find(options.shared);
  if (entry == nullptr) {
    *error = std::string("session ") + options.shared + " is not in the session table";
    return nullptr;
  }
  *colour = entry->options.model.color;
  sessions::agent::Attach request;
  request.session = options.shared;
  request.tableLine = entry->definition;
  request.directory = entry->directory;
  request.readOnly = options.readOnly;
  std::unique_ptr<sessions::HostSession> session = sessions::attachTerminal(request, error);
  if (!session) return nullptr;
  return std::make_unique<term::TermSession>(
      std::move(session), term::SessionNaming{options.shared, entry->longName, options.where},
      [request](std::string* why) -> std::unique_ptr<sessions::HostSession> {
        return sessions::attachTerminal(request, why);
      });
}

// A host session of the terminal's own; nothing, with a reason, when it cannot be opened.
std::unique_ptr<sessions::HostSession> openOwn(const term::TermOptions& options,
                                               std::string* error) {
  sessions::HostConnection connection;
  connection.session = tn3270::Session::open(options.target, options.session, error);
  if (!connection.session) return nullptr;
  return std::make_unique<sessions::LocalSession>(std::move(connection));
}

}  // namespace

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
  if (options.version) {
    std::fputs("talvor-term " TALVOR_VERSION "\n", stdout);
    return 0;
  }
  // Bad lines of term.conf are said before the screen is taken, and the first again on the
  // status line.
  term::LoadedConf conf = term::loadTermConf();
  for (const std::string& e : conf.errors) std::fprintf(stderr, "talvor-term: %s\n", e.c_str());
  std::string firstMessage;
  if (!conf.errors.empty()) {
    firstMessage = conf.errors[0] + " (ignored";
    if (conf.errors.size() > 1)
      firstMessage += "; and " + std::to_string(conf.errors.size() - 1) + " more";
    firstMessage += ")";
  }
  if (!term::haveTerminal(&error)) {
    std::fprintf(stderr, "talvor-term: %s\n", error.c_str());
    return 1;
  }
  // The shell's modes, put back on every way out, a signal that kills the process included.
  platform::TerminalModeChange shellModes(0, [](termios&) {});
  // Before any thread starts, so that these signals reach the loop only.
  platform::SignalWatch signals = platform::watchTerminalSignals();
  if (signals.fd < 0) {
    std::fprintf(stderr, "talvor-term: %s\n", signals.error.c_str());
    return 1;
  }
  std::fprintf(stderr, "talvor-term: connecting to %s ...\n", options.where.c_str());
  std::unique_ptr<term::TermSession> port;
  bool colour = options.session.model.color;
  if (options.shared != 0) {
    port = attachShared(options, &colour, &error);
  } else if (std::unique_ptr<sessions::HostSession> s = openOwn(options, &error)) {
    port = std::make_unique<term::TermSession>(
        std::move(s), term::SessionNaming{0, {}, options.where},
        [options](std::string* why) { return openOwn(options, why); });
  }
  if (!port) {
    std::fprintf(stderr, "talvor-term: cannot connect to %s: %s\n", options.where.c_str(),
                 error.c_str());
    return 1;
  }
  return term::runTerminal(*port, colour, conf.settings, options.reconnect, firstMessage,
                           signals.fd);
}
