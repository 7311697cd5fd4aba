// Byte values of the 3270 data stream for the host: the commands, orders, WCC bits, field
// attribute bits and AIDs shared with the engine, and what only the host side needs here.
#pragma once

#include <cstdint>

#include "tn3270/datastream_codes.h"

namespace demohost::ds {

using namespace tn3270::ds;

// The PF keys the demo application acts on.
inline constexpr uint8_t kAidPf3 = 0xF3;
inline constexpr uint8_t kAidPf5 = 0xF5;

// Query reply codes the host reads.
inline constexpr uint8_t kQrUsableArea = 0x81;
inline constexpr uint8_t kQrColor = 0x86;
inline constexpr uint8_t kQrHighlighting = 0x87;
inline constexpr uint8_t kQrImplicitPartition = 0xA6;
inline constexpr uint8_t kQrDdm = 0x95;  // IND$FILE in DFT mode

}  // namespace demohost::ds
