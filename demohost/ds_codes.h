// Byte values of the 3270 data stream for the host: the commands, orders, WCC bits, field
// attribute bits, AIDs and query reply codes shared with the engine, and what only the host
// side needs here.
#pragma once

#include <cstdint>

#include "tn3270/datastream_codes.h"

namespace demohost::ds {

using namespace tn3270::ds;

// The PF keys the demo application acts on.
inline constexpr uint8_t kAidPf3 = 0xF3;
inline constexpr uint8_t kAidPf5 = 0xF5;

}  // namespace demohost::ds
