#include "term/term_conf_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "term/term_conf.h"

namespace term {

std::string termConfPath(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome != nullptr && *xdgConfigHome == '/')
    return std::string(xdgConfigHome) + "/talvor/term.conf";
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/talvor/term.conf";
  return "";
}

LoadedConf loadTermConf() {
  LoadedConf loaded;
  const char* home = std::getenv("HOME");
  const std::string path = termConfPath(std::getenv("XDG_CONFIG_HOME"), home);
  if (path.empty()) return loaded;
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    loaded.errors.push_back(path + ": cannot read the settings: it is a directory");
    return loaded;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const int error = errno;
    if (error != ENOENT)
      loaded.errors.push_back(path + ": cannot read the settings: " + std::strerror(error));
    return loaded;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    loaded.errors.push_back(path + ": cannot read the settings");
    return loaded;
  }
  TermConf conf = parseTermConf(text.str(), home != nullptr ? home : "");
  loaded.settings = conf.settings;
  for (const ConfError& e : conf.errors)
    loaded.errors.push_back(path + ":" + std::to_string(e.line) + ": " + e.text);
  return loaded;
}

}  // namespace term
