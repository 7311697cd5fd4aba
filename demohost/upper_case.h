// ASCII letters in upper case, every other byte as it is: the host matches user ids, LU names,
// terminal types, commands and data set names without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace demohost {

inline std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return out;
}

}  // namespace demohost
