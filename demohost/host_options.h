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

namespace demohost {

struct ProgramOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 3270;
  std::string tlsCertificate;
  std::string tlsKey;
  HostConfig config;
  bool help = false;
};

// args excludes the program name. False with `error` on the first bad argument.
bool parseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options,
                         std::string& error);

const char* usageText();

}  // namespace demohost
