#include "sessions/report.h"

#include <cstdio>
#include <string>

namespace sessions {
namespace {

thread_local std::uint64_t problemCount = 0;

// One write per line, so that lines from several threads do not interleave.
void writeLine(std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void reportProblem(std::string_view text) {
  writeLine("HLLAPERR: ", text);
  ++problemCount;
}

void reportProgress(std::string_view text) {
  writeLine("TRANSFER: ", text);
}

std::uint64_t problemsReported() {
  return problemCount;
}

}  // namespace sessions
