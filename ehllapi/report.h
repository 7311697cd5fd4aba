// Problems the caller's return code cannot explain (a malformed session table, a host that
// cannot be reached, a lost connection) go to standard error as one line each.
#pragma once

#include <string_view>

namespace ehllapi {

void reportProblem(std::string_view text);

}  // namespace ehllapi
