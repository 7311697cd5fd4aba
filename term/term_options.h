// The command line of talvor-term.
//
//   talvor-term [--model M] [--codepage P] [--lu NAME] [--cafile FILE] ... tn3270s://host:992
//   talvor-term [-r] A
//
// The session options are the words of a session table line, written --NAME VALUE or
// --NAME=VALUE, and read by the table's own parser.
#pragma once

#include <string>
#include <vector>

#include "tn3270/session_options.h"

namespace term {

struct TermOptions {
  char shared = 0;         // a session of the table (A to Z), held by the agent; 0 for a target
  bool readOnly = false;   // -r: watch only
  bool reconnect = false;  // --reconnect: open the session again after the host closed it
  std::string where;       // the session or target as given
  tn3270::Target target;
  tn3270::SessionOptions session;
  bool help = false;
  bool version = false;  // --version: say it and end
};

// args excludes the program name. False with `error` on the first bad argument.
bool parseTermOptions(const std::vector<std::string>& args, TermOptions& options,
                      std::string& error);

const char* termUsage();

}  // namespace term
