// One EHLLAPI call as the function handlers see it: the data buffer with its capacity, the
// length word, and the position word going in. A handler returns
// what goes back in the position word (a return code; a status for CONVERT_POS_ROW_COL).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ehllapi/return_codes.h"
#include "ehllapi/session_parms.h"

namespace ehllapi {

struct Call {
  char* data = nullptr;
  std::size_t capacity = 0;
  std::uint16_t& length;
  std::uint16_t position = 0;

  // Byte i of the data buffer, or 0 past its capacity.
  char byte(std::size_t i) const { return i < capacity ? data[i] : '\0'; }
};

// The source string of functions that take text (SENDKEY, searches, copies to the PS): the
// length word's count of bytes (STRLEN), or the bytes before the EOT character (STREOT).
// Nothing when it would reach past the buffer.
inline std::optional<std::string_view> sourceString(const Call& call, const SessionParms& parms) {
  if (parms.stringMode == StringMode::Length) {
    if (call.length > call.capacity) return std::nullopt;
    return std::string_view(call.data, call.length);
  }
  for (std::size_t i = 0; i < call.capacity; ++i) {
    if (call.data[i] == parms.eot) return std::string_view(call.data, i);
  }
  return std::nullopt;
}

}  // namespace ehllapi
