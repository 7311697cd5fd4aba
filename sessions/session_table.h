// The session table: the host sessions an application can connect to, one line each.
//
//   # short  long   where                            options
//   A        TSO    tn3270s://mvs.example.com:992    model=3279-2-E codepage=037 lu=TSO00001
//   B        DEMO   demo:
//
// Blank lines and lines that begin with '#' are ignored. share=yes makes a session one the
// session agent holds, shared by every program that connects to it. The table is read from
// $TALVOR_SESSIONS, else $XDG_CONFIG_HOME/talvor/sessions.conf, else
// ~/.config/talvor/sessions.conf; with no table at all, session A is the built-in demo host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tn3270/session_options.h"

namespace sessions {

struct SessionEntry {
  char shortName = 'A';
  std::string longName;  // 1 to 8 characters
  bool demo = true;      // "demo:", the built-in demo host; else target
  tn3270::Target target;
  tn3270::SessionOptions options;  // model, code page, LU, TLS, time-out, DFT buffer, trace
  int line = 0;                    // where the table defines it; 0 for the built-in default
  bool share = false;              // share=yes: held by the session agent for every program
  // The line's words, one blank apart, and the table's directory: what a program sends the
  // agent as its definition of the session.
  std::string definition;
  std::string directory;
};

struct SessionTable {
  std::vector<SessionEntry> sessions;  // in the order of the table
  std::vector<std::string> errors;     // "FILE:LINE: problem" each; none when the table is sound

  const SessionEntry* find(char shortName) const;
};

// Parses the text of a table. Relative file names in options are taken relative to
// baseDirectory. Every problem is reported with its line number; a table with a problem names
// no session.
SessionTable parseSessionTable(std::string_view text, std::string_view fileName,
                               std::string_view baseDirectory);

// Applies one option of a table line, NAME=VALUE, to an entry, as the table's parser does.
// Relative file names are taken relative to baseDirectory. Returns an empty string, or what
// is wrong with the option.
std::string parseSessionOption(std::string_view option, SessionEntry& entry,
                               std::string_view baseDirectory);

// The names of the options a table line takes, in the table's order.
std::vector<std::string_view> sessionOptionNames();

// Where the table is: $TALVOR_SESSIONS when set and not empty (explicit), else the XDG place.
struct TableLocation {
  std::string path;
  bool explicitlyNamed = false;
};
std::optional<TableLocation> sessionTableLocation(const char* talvorSessions,
                                                  const char* xdgConfigHome, const char* home);

// The table when none is configured: session A on the built-in demo host.
SessionTable defaultSessionTable();

// Reads the table from the environment's location. A table named by $TALVOR_SESSIONS must
// exist; a missing file at the default place gives the built-in default.
SessionTable loadSessionTable();

}  // namespace sessions
