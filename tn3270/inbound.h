// Inbound records built from the terminal: Read Modified (after an AID key or a host RM/RMA)
// and Read Buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "tn3270/terminal.h"

namespace tn3270 {

// AID, cursor, then every modified field as SBA + its characters with every null left out.
// A short-read AID (PA keys, Clear) gives the AID byte alone unless `all` (RMA) is set. An
// unformatted screen sends its non-null characters from address 0 with no SBA.
std::vector<uint8_t> readModified(const Terminal& terminal, uint8_t aid, bool all);

// AID, cursor, then every buffer position, nulls included; attributes as SF (field mode) or
// SFE (extended modes), SA orders for character attributes in character mode.
std::vector<uint8_t> readBuffer(const Terminal& terminal, uint8_t aid);

// Enter on an SSCP-LU screen: the typed characters from where the host's text ended, nulls
// left out, with no AID and no cursor address.
std::vector<uint8_t> readSscpLu(const Terminal& terminal, uint16_t inputStart);

// Selector pen (cursor select): AID and cursor only.
std::vector<uint8_t> readAidAndCursor(const Terminal& terminal, uint8_t aid);

}  // namespace tn3270
