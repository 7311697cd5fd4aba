#include "ehllapi/report.h"

#include <cstdio>
#include <string>

namespace ehllapi {

void reportProblem(std::string_view text) {
  std::string line = "HLLAPERR: ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace ehllapi
