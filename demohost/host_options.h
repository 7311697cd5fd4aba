// The command line of talvor-host.
//
//   ProgramOptions o;
//   std::string error;
//   if (!parseProgramOptions(args, o, error)) { print(error); return 2; }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demohost/host_config.h"
#include "tn3270/session_options.h"

namespace demohost {

struct ProgramOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 3270;
  std::string tlsCertificate;
  std::string tlsKey;
  bool startTls = false;  // the port stays plain and offers START_TLS with the certificate
  HostConfig config;
  // --record FILE --upstream URL: each client is relayed to the upstream host and recorded.
  std::string recordFile;
  tn3270::Target upstream;
  tn3270::TlsOptions upstreamTls;   // --upstream-cafile, --upstream-cert, --upstream-key, ...
  bool recordSecrets = false;       // non-display fields recorded as typed
  std::vector<std::string> replay;  // recordings served instead of the demo application
  bool strict = false;              // replay wants the terminal's records byte for byte
  bool paceRecorded = false;        // replay keeps the recorded time before each host record
  std::string check;                // a recording to check and show, then exit
  bool help = false;
  bool version = false;
};

// args excludes the program name; options take the getopt_long forms (--listen=ADDR or
// --listen ADDR, a unique abbreviation, -h). False with `error` on the first bad argument.
bool parseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options,
                         std::string& error);

// True when arg is --password (or an abbreviation of it), alone or with =WORD: the argument
// that holds the password, so that the program can hide it.
bool namesPassword(const std::string& arg);

const char* usageText();

}  // namespace demohost
