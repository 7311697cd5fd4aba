// Calls the library's bounded entry point as the interpreter does, with a cleared data area;
// explained() calls the entry point that explains a failed call, as talvor does for a script's
// own calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ehllapi/hllapi.h"

namespace ehllapi::testing_support {

struct Result {
  std::uint16_t rc;
  std::uint16_t length;
};

class Caller {
 public:
  // data is copied into the cleared area; length defaults to its size.
  Result call(std::uint16_t function, std::string_view data, int length = -1,
              std::uint16_t position = 0) {
    return through(hllapiBounded, function, data, length, position);
  }
  Result explained(std::uint16_t function, std::string_view data, int length = -1,
                   std::uint16_t position = 0) {
    return through(hllapiExplained, function, data, length, position);
  }
  std::string text(std::size_t from, std::size_t count) const {
    return std::string(area + from, count);
  }

  char area[4096];
  std::size_t capacity = sizeof area;

 private:
  using Entry = void (*)(std::uint16_t*, char*, std::size_t, std::uint16_t*, std::uint16_t*);

  Result through(Entry entry, std::uint16_t function, std::string_view data, int length,
                 std::uint16_t position) {
    std::memset(area, 0, sizeof area);
    std::memcpy(area, data.data(), data.size());
    std::uint16_t fn = function;
    std::uint16_t len = std::uint16_t(length < 0 ? data.size() : unsigned(length));
    std::uint16_t pos = position;
    entry(&fn, area, capacity, &len, &pos);
    return {pos, len};
  }
};

}  // namespace ehllapi::testing_support
