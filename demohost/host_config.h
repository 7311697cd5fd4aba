// What a host operator chooses: the logon pair, the LU names, the delay before each reply,
// how long a session may stay without input, how many sessions it serves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demohost/demo_application.h"
#include "demohost/lu_pool.h"

namespace demohost {

struct HostConfig {
  AppSettings logon;
  std::vector<std::string> luNames;  // empty: LuPool::defaultNames()
  int delayMs = 0;                   // time before each reply to the terminal
  // A negotiated session that sends no input for this long is told so and closed; 0: never.
  int64_t idleMs = kDefaultIdleMs;
  // Connections served at once; the default LU pool has a name for each.
  size_t maxSessions = LuPool::kDefaultCount;

  static constexpr int64_t kDefaultIdleMs = 15 * 60 * 1000;
};

// Where the host's log lines go (one line each, no line end).
using LogSink = std::function<void(const std::string&)>;

}  // namespace demohost
