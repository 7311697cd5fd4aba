/*
 * Repeats the connection call until it succeeds or the tries run out.
 */
#include "pipeclient/connection.h"

#include "platform/clock.h"

namespace pipeclient {

platform::Os2Error connectWithRetries(platform::Hpipe pipe, ConnectionRetries retries,
                                      const std::function<void(platform::Os2Error)>& onFailedTry) {
  // Returned as it stands when tries is 0.
  platform::Os2Error rc = platform::kPipeNotConnected;
  for (std::uint16_t failed = 0; failed < retries.tries; ++failed) {
    rc = platform::DosConnectNmPipe(pipe);
    if (rc == platform::kNoError) return rc;
    if (onFailedTry) onFailedTry(rc);
    // Also follows the last failure: 20 tries at 320 ms sleep 6400 ms in all.
    platform::DosSleep(retries.pauseMs);
  }
  return rc;
}

}  // namespace pipeclient
