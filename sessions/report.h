// The lines the layer writes to standard error, one line each: problems the caller's return
// code cannot explain (a malformed session table, a host that cannot be reached, a lost
// connection), and the progress of a file transfer.
#pragma once

#include <cstdint>
#include <string_view>

namespace sessions {

// "HLLAPERR: text"
void reportProblem(std::string_view text);
// "TRANSFER: text"
void reportProgress(std::string_view text);

// How many HLLAPERR lines this thread has written: a call that wrote one has said why it
// failed.
std::uint64_t problemsReported();

}  // namespace sessions
