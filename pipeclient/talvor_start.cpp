#include "pipeclient/talvor_start.h"

#include "platform/pipe_directory.h"
#include "platform/program_start.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pipeclient {

namespace {

// One line on standard error that says where talvor was looked for, so that a user can mend
// the search or name the program.
void reportNotStarted(const char* fromEnvironment, platform::Os2Error rc) {
  std::string line = "talvor cannot be started (error " + std::to_string(rc) + "): ";
  if (fromEnvironment != nullptr) {
    line += "tried TALVOR_PROGRAM=";
    line += fromEnvironment;
  } else {
    line += "tried";
    for (const std::string& dir : platform::programSearchDirectories())
      line += " " + dir + "/talvor";
    line += "; TALVOR_PROGRAM is not set";
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

platform::Os2Error startTalvor(const char* argumentBlock, platform::Hpipe pipe) {
  const char* fromEnvironment = std::getenv("TALVOR_PROGRAM");
  if (fromEnvironment != nullptr && *fromEnvironment == '\0') fromEnvironment = nullptr;
  const char* program = fromEnvironment != nullptr ? fromEnvironment : "talvor";
  char failName[100] = {};  // filled by the start service, never shown
  // The interpreter looks for the pipe where this process made it, whatever its environment
  // would have chosen.
  std::string directory;
  std::string environment;
  if (platform::pipeDirectory(&directory) == platform::kNoError)
    environment = platform::environmentBlockWith(platform::kPipeDirectoryVariable, directory);
  platform::ResultCodes result;
  const platform::Os2Error rc =
      platform::DosExecPgm(failName, sizeof failName, platform::kExecAsyncResult, argumentBlock,
                           environment.empty() ? nullptr : environment.c_str(), &result, program);
  if (rc != platform::kNoError) {
    reportNotStarted(fromEnvironment, rc);
    return rc;
  }
  platform::expectNamedPipePeer(pipe, result.processId);
  return platform::kNoError;
}

}  // namespace pipeclient
