// talvor-s3270's command line, as s3270 takes it: options, -xrm resources, and a host. Each
// option and the resource that sets the same thing are one row of one table; what the
// session is opened with goes through the session table's option parser.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "s3270/script_port.h"
#include "tn3270/session_options.h"

namespace s3270 {

struct Options {
  tn3270::Model model{true, 4, true};  // s3270's default, 3279-4-E
  uint16_t port = 23;                  // for host names without one
  std::optional<std::string> host;
  // Code page, TLS, proxy, connect time-out, trace file: a session table line's options.
  tn3270::SessionOptions session;
  std::optional<ScriptPortAddress> scriptPort;
  bool scriptPortOnce = false;  // end when the first script connection closes
  bool socket = false;          // -socket: the script port is /tmp/x3sck.PID, as s3270's
  bool utf8 = false;            // script text in UTF-8 whatever the locale says
  // -trace: trace to traceFile, or to x3trc.PID in /tmp when that is empty.
  bool trace = false;
  std::string traceFile;
  std::string loginMacro;  // actions run once each connection is up
  // Lines for standard error that do not stop the program (resources it cannot use).
  std::vector<std::string> warnings;
};

// On failure nothing, and the lines for standard error in *errors (program is argv[0]'s
// base name, for the usage line).
std::optional<Options> parseOptions(const std::vector<std::string>& args,
                                    const std::string& program, std::vector<std::string>* errors);

}  // namespace s3270
