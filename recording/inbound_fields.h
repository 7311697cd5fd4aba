// A terminal's 3270 record cut into what replay compares: its AID, the cursor address and
// each modified field (SBA address and contents), as offsets into the record so that the
// marks of a recorded record can be placed in its fields.
//
//   InboundShape s = inboundShape(record);
//   s.aid == 0x7D; s.fields[0].address == 90; record[s.fields[0].begin] is its first byte
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace recording {

struct InboundField {
  uint16_t address = 0;  // as the SBA gave it (12-, 14- or 16-bit coded)
  size_t begin = 0;      // the contents: bytes [begin, end) of the record
  size_t end = 0;
};

struct InboundShape {
  uint8_t aid = 0;
  std::optional<uint16_t> cursor;  // a short read (Clear, PA keys) has none
  bool structuredField = false;    // AID 88: structured fields follow, no cursor or fields
  std::vector<InboundField> fields;
};

// Empty records give aid 0 and nothing else.
InboundShape inboundShape(std::span<const uint8_t> record);

}  // namespace recording
