// The named-pipe namespace: a name is a pipe name when it begins with \pipe\ in any case.
//
//   isPipeName("\\PIPE\\demo")      -> true
//   isPipeName("dir\\pipe\\file")   -> false (merely contains it)
#pragma once

#include <string_view>

namespace platform {

inline constexpr std::string_view kPipeNamePrefix = "\\pipe\\";

constexpr bool isPipeName(std::string_view name) {
  if (name.size() < kPipeNamePrefix.size()) return false;
  for (std::size_t i = 0; i < kPipeNamePrefix.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPipeNamePrefix[i]) return false;
  }
  return true;
}

}  // namespace platform
