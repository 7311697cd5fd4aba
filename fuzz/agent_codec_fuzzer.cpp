// The agent protocol codec on arbitrary packets: what it accepts encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sessions/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  std::optional<sessions::agent::Message> message = sessions::agent::decode({data, size}, &error);
  if (!message) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::vector<std::uint8_t> bytes = sessions::agent::encode(*message);
  if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) std::abort();
  return 0;
}
