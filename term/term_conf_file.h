// Where term.conf is, and its settings read from there: $XDG_CONFIG_HOME/talvor/term.conf,
// else ~/.config/talvor/term.conf. A file that is not there leaves the defaults.
#pragma once

#include <string>
#include <vector>

#include "term/term_settings.h"

namespace term {

// Empty when neither variable names a place.
std::string termConfPath(const char* xdgConfigHome, const char* home);

struct LoadedConf {
  TermSettings settings;
  // "PATH:3: unknown setting "speed"": the file's bad lines, which changed nothing, or why it
  // could not be read.
  std::vector<std::string> errors;
};

LoadedConf loadTermConf();

}  // namespace term
