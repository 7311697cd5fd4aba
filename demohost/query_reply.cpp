/*
 * Walks the record as a chain of length-prefixed structured fields and copies the values the host
 * uses into a QueryInfo. parseQueryReply makes sure a field fits before readReply sees it;
 * readReply then checks the size its kind needs, so a short reply leaves the defaults in place.
 * Unknown reply kinds are skipped, and the first malformed field ends the walk.
 */
#include "demohost/query_reply.h"

#include "demohost/ds_codes.h"

namespace demohost {
namespace {

uint16_t word(std::span<const uint8_t> sf, size_t at) {
  return uint16_t((sf[at] << 8) | sf[at + 1]);
}

// Pairs of (attribute value, device action) starting at `at`; true when one of the values
// F1..FF is carried out by the device.
bool anyPairSupported(std::span<const uint8_t> sf, size_t at, size_t pairs) {
  // Pairs must fit whole, whatever count the reply claims: in 9 bytes with at = 6, the pair at 6
  // and 7 is read and the lone byte 8 is not.
  for (size_t p = 0; p < pairs && at + 2 * p + 1 < sf.size(); ++p) {
    if (sf[at + 2 * p] >= 0xF1 && sf[at + 2 * p + 1] != 0x00) return true;
  }
  return false;
}

void readReply(std::span<const uint8_t> sf, QueryInfo& info) {
  switch (sf[3]) {
    case ds::kQrUsableArea:
      if (sf.size() >= 10) {
        info.usableColumns = word(sf, 6);
        info.usableRows = word(sf, 8);
      }
      break;
    case ds::kQrImplicitPartition:
      if (sf.size() >= 17 && sf[7] == 0x01) {
        info.defaultColumns = word(sf, 9);
        info.defaultRows = word(sf, 11);
        info.alternateColumns = word(sf, 13);
        info.alternateRows = word(sf, 15);
      }
      break;
    case ds::kQrColor:
      if (sf.size() >= 6) info.colour = anyPairSupported(sf, 6, sf[5]);
      break;
    case ds::kQrDdm:
      if (sf.size() >= 10) info.ddmOutbound = word(sf, 8);
      break;
    case ds::kQrHighlighting:
      if (sf.size() >= 5) info.highlighting = anyPairSupported(sf, 5, sf[4]);
      break;
    default:
      break;
  }
}

}  // namespace

QueryInfo parseQueryReply(std::span<const uint8_t> record) {
  QueryInfo info;
  size_t at = 0;
  while (at < record.size()) {
    if (record.size() - at < 4) {
      info.error = "truncated structured field";
      break;
    }
    size_t length = word(record, at);
    if (length == 0) length = record.size() - at;  // to the end of the record
    // The length counts its own two bytes. The minimum of 4 lets readReply use sf[3] unchecked and
    // keeps the loop moving forward.
    if (length < 4 || length > record.size() - at) {
      info.error = "structured field length " + std::to_string(length) + " does not fit";
      break;
    }
    auto sf = record.subspan(at, length);
    if (sf[2] != ds::kSfQueryReply) {
      info.error = "not a query reply";
      break;
    }
    readReply(sf, info);
    at += length;
  }
  return info;
}

}  // namespace demohost
