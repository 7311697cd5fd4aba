// The Query Reply structured fields a terminal sends in answer to Read Partition Query: what
// a z/OS host reads to learn the screen size, addressing, code page, colours and reply modes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tn3270/terminal.h"

namespace tn3270 {

// The whole inbound record: AID 88 and every reply, Summary first.
std::vector<uint8_t> queryReplies(const Terminal& terminal);

// The answer to Query List: request type 00 sends only the listed codes (the Null reply when
// none is known), 40 and 80 send everything.
std::vector<uint8_t> queryListReplies(const Terminal& terminal, uint8_t requestType,
                                      std::span<const uint8_t> codes);

}  // namespace tn3270
