// talvor-s3270's command line: [-model MODEL] [-port PORT] [host], as s3270 takes it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tn3270/session_options.h"

namespace s3270 {

struct Options {
  tn3270::Model model{true, 4, true};  // s3270's default, 3279-4-E
  uint16_t port = 23;                  // for host names without one
  std::optional<std::string> host;
};

// On failure nothing, and the lines for standard error in *errors (program is argv[0]'s
// base name, for the usage line).
std::optional<Options> parseOptions(const std::vector<std::string>& args,
                                    const std::string& program, std::vector<std::string>* errors);

}  // namespace s3270
