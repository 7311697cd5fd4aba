#include "ehllapi/report.h"

#include <cstdio>
#include <string>

namespace ehllapi {
namespace {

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
}

void reportProgress(std::string_view text) {
  writeLine("TRANSFER: ", text);
}

}  // namespace ehllapi
