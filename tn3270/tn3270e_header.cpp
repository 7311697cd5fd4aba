/*
 * Converts the five-byte record header between wire bytes and a struct, sequence number high byte
 * first.
 */
#include "tn3270/tn3270e_header.h"

namespace tn3270::tn3270e {

std::optional<Header> parseHeader(std::span<const uint8_t> record) {
  if (record.size() < kHeaderSize) return std::nullopt;
  // Sequence bytes 01 02 become 0x0102, or 258. Type and flags are taken as they come, without a
  // check against the known codes.
  return Header{record[0], record[1], record[2],
                static_cast<uint16_t>((record[3] << 8) | record[4])};
}

std::array<uint8_t, kHeaderSize> encodeHeader(const Header& h) {
  return {h.dataType, h.requestFlag, h.responseFlag, static_cast<uint8_t>(h.sequence >> 8),
          static_cast<uint8_t>(h.sequence & 0xFF)};
}

std::vector<uint8_t> responseRecord(uint16_t sequence, bool positive, uint8_t code) {
  auto header =
      encodeHeader({kTypeResponse, 0, positive ? kPositiveResponse : kNegativeResponse, sequence});
  std::vector<uint8_t> record(header.begin(), header.end());
  record.push_back(code);
  return record;
}

}  // namespace tn3270::tn3270e
