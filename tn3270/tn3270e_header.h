// The TN3270E data header (RFC 2355) in front of every record in TN3270E mode, read and
// written in one place for the client and the demo host.
//
//   std::optional<tn3270e::Header> h = tn3270e::parseHeader(record);
//   if (h && h->dataType == kType3270Data) apply(record.subspan(kHeaderSize));
//   auto bytes = tn3270e::encodeHeader({kType3270Data, 0, kAlwaysResponse, sequence});
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tn3270/tn3270e_codes.h"

namespace tn3270::tn3270e {

struct Header {
  uint8_t dataType = kType3270Data;
  uint8_t requestFlag = 0;
  uint8_t responseFlag = 0;
  uint16_t sequence = 0;
};

// The header at the front of a record; nothing when the record is shorter than one.
std::optional<Header> parseHeader(std::span<const uint8_t> record);
std::array<uint8_t, kHeaderSize> encodeHeader(const Header& header);

// A RESPONSE record (header and its one code byte) to the record with this sequence number.
std::vector<uint8_t> responseRecord(uint16_t sequence, bool positive, uint8_t code);

}  // namespace tn3270::tn3270e
