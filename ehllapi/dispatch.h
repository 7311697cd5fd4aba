// One call of a function by its number, as the entry points make it, for a function that
// makes calls of its own (the lines of a macro START_PLAYING_MACRO plays). The caller holds
// the call lock already. Defined beside the entry points, with the handler of each function.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ehllapi {

void dispatchCall(std::uint16_t function, char* data, std::size_t capacity, std::uint16_t* length,
                  std::uint16_t* position);

}  // namespace ehllapi
