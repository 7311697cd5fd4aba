// What a host operator chooses: the logon pair, the LU names, the delay before each reply.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "demohost/application.h"

namespace demohost {

struct HostConfig {
  AppSettings logon;
  std::vector<std::string> luNames;  // empty: LuPool::defaultNames()
  int delayMs = 0;                   // time before each reply to the terminal
};

// Where the host's log lines go (one line each, no line end).
using LogSink = std::function<void(const std::string&)>;

}  // namespace demohost
