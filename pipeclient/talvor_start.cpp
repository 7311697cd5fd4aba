#include "pipeclient/talvor_start.h"

#include "platform/pipe_directory.h"
#include "platform/program_start.h"

#include <cstdlib>

namespace pipeclient {

platform::Os2Error startTalvor(const char* argumentBlock, platform::Hpipe pipe) {
  const char* program = std::getenv("TALVOR_PROGRAM");
  if (program == nullptr || *program == '\0') program = "talvor";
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
  if (rc != platform::kNoError) return rc;
  platform::expectNamedPipePeer(pipe, result.processId);
  return platform::kNoError;
}

}  // namespace pipeclient
