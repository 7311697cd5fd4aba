// Pipe names from users and procedures on arbitrary bytes: the socket file they map to always
// stays one file inside the pipe directory and fits a socket address.
#include <sys/un.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pipe_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = "/run/user/1000/talvor";
  const std::string name = "\\pipe\\" + std::string(reinterpret_cast<const char*>(data), size);
  platform::PipePaths paths;
  const platform::Os2Error rc = platform::pipePathsIn(dir, name, &paths);
  if (size == 0) {
    if (rc != platform::kPathNotFound) std::abort();
    return 0;
  }
  if (rc != platform::kNoError) std::abort();
  if (paths.socketPath.size() >= sizeof(sockaddr_un::sun_path)) std::abort();
  if (paths.socketPath.compare(0, dir.size() + 1, dir + "/") != 0) std::abort();
  const std::string file = paths.socketPath.substr(dir.size() + 1);
  if (file.empty() || file.find('/') != std::string::npos || file.find('.') != std::string::npos)
    std::abort();
  if (paths.lockPath != paths.socketPath + ".lock") std::abort();
  return 0;
}
