#include "ehllapi/window_name.h"

#include <cstring>

namespace ehllapi {
namespace {

constexpr std::size_t kNameAt = 2;
constexpr std::size_t kShortest = 3, kLongest = 63;

}  // namespace

std::optional<std::string> windowNameOf(const Call& call) {
  if (call.length < kShortest || call.length > kLongest || call.length > call.capacity) {
    return std::nullopt;
  }
  const char* name = call.data + kNameAt;
  const std::size_t room = call.length - kNameAt;
  const void* nul = std::memchr(name, '\0', room);
  return std::string(name, nul != nullptr ? static_cast<const char*>(nul) - name : room - 1);
}

}  // namespace ehllapi
