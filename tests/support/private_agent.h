// Where the agent a test starts (itself, or through a program that starts one) keeps its
// socket, its runtime files and its log: all in the test's own directory, so that no test
// meets an agent of the user's or writes under the user's home.
//
//   options.environment = testsupport::privateAgentEnvironment(dir_);   // a program run
//   testsupport::PrivateAgentPlace place(dir_);                          // this process
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The variables that place the agent, each naming dir.
inline std::vector<std::string> privateAgentVariables() {
  return {"TALVOR_PIPE_DIR", "XDG_RUNTIME_DIR", "XDG_STATE_HOME"};
}

// NAME=value entries for a program's environment, added to extra.
inline std::vector<std::string> privateAgentEnvironment(const std::string& dir,
                                                        std::vector<std::string> extra = {}) {
  for (const std::string& name : privateAgentVariables()) extra.push_back(name + "=" + dir);
  return extra;
}

// The same set in this process's environment while it lives; the values as they were come back
// afterwards.
class PrivateAgentPlace {
 public:
  explicit PrivateAgentPlace(const std::string& dir) {
    for (const std::string& name : privateAgentVariables()) {
      const char* before = std::getenv(name.c_str());
      saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
      ::setenv(name.c_str(), dir.c_str(), 1);
    }
  }
  ~PrivateAgentPlace() {
    for (const auto& [name, before] : saved_) {
      if (before)
        ::setenv(name.c_str(), before->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  PrivateAgentPlace(const PrivateAgentPlace&) = delete;
  PrivateAgentPlace& operator=(const PrivateAgentPlace&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testsupport
