// The terminal types the host serves and the screen sizes they stand for.
//
//   auto t = parseTerminalType("IBM-3279-4-E");   // 43x80 alternate, extended data stream
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace demohost {

struct TerminalType {
  std::string name;             // as the client sent it, upper case
  uint16_t alternateRows = 24;  // default size is always 24x80
  uint16_t alternateColumns = 80;
  bool extended = false;  // "-E" or IBM-DYNAMIC: query replies, SFE, colour
  bool dynamic = false;   // IBM-DYNAMIC: the size comes from the query reply only
};

// IBM-3278-n, IBM-3279-n (n = 2..5) with or without -E, and IBM-DYNAMIC; in any letter case.
std::optional<TerminalType> parseTerminalType(std::string_view name);

}  // namespace demohost
