// Connecting to the started interpreter: a bounded number of tries with a pause after each
// failed one, as each client fixes them.
//
//   pipeclient::connectWithRetries(pipe, pipeclient::kTubedemoRetries,
//                                  [](platform::Os2Error rc) { reportPipeError(rc); });
#pragma once

#include "platform/error_codes.h"
#include "platform/named_pipe.h"

#include <cstdint>
#include <functional>

namespace pipeclient {

struct ConnectionRetries {
  std::uint16_t tries;
  std::uint32_t pauseMs;
};

inline constexpr ConnectionRetries kTubedemoRetries{20, 320};
inline constexpr ConnectionRetries kOpenquilRetries{25, 250};

// 0 at the first successful try; the last failure's code after the last try. onFailedTry, when
// given, hears each failure's code before the pause.
platform::Os2Error connectWithRetries(platform::Hpipe pipe, ConnectionRetries retries,
                                      const std::function<void(platform::Os2Error)>& onFailedTry);

}  // namespace pipeclient
