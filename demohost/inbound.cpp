/*
 * Turns one inbound 3270 record into plain values for the host, for two layouts that share a
 * start: the AID, then a two-byte cursor address. After those three bytes both parsers walk the
 * orders with an OrderReader, each with its own order set. One collects modified fields by address
 * and drops nulls; the other rebuilds the screen position by position, so there a null counts.
 * Problems are returned as text in error, and value may then be partly filled, so callers check
 * ok() first.
 */
#include "demohost/inbound.h"

#include "demohost/ds_codes.h"
#include "tn3270/buffer_address.h"
#include "tn3270/orders.h"

namespace demohost {
namespace {

// Addresses count from 0: with 1920 cells, 1919 passes and 1920 is an error.
bool checkAddress(uint16_t address, size_t cells, std::string& error) {
  if (address < cells) return true;
  error = "address " + std::to_string(address) + " beyond the screen";
  return false;
}

// Reads the two-byte cursor address at record[at]; false when it is missing or beyond the
// screen.
bool readAddress(std::span<const uint8_t> record, size_t at, size_t cells, uint16_t& address,
                 std::string& error) {
  if (at + 1 >= record.size()) {
    error = "truncated address";
    return false;
  }
  address = tn3270::decodeAddress(record[at], record[at + 1]);
  return checkAddress(address, cells, error);
}

}  // namespace

InboundParse<ReadModified> parseReadModified(std::span<const uint8_t> record, size_t cells) {
  InboundParse<ReadModified> out;
  if (record.empty()) {
    out.error = "empty record";
    return out;
  }
  ReadModified& rm = out.value;
  rm.aid = record[0];
  // The length decides as well as the AID: a one-byte record with another AID fails below as a
  // truncated address.
  if (record.size() == 1 && ds::isShortReadAid(rm.aid)) {
    rm.shortRead = true;
    return out;
  }
  if (!readAddress(record, 1, cells, rm.cursor, out.error)) return out;
  // subspan(3) stays in range because readAddress has just proved that bytes 1 and 2 exist.
  tn3270::OrderReader in(record.subspan(3), tn3270::kReadModifiedOrders);
  tn3270::Order o;
  while (in.next(o)) {
    if (o.kind == tn3270::OrderKind::SetBufferAddress) {
      if (!checkAddress(o.address, cells, out.error)) return out;
      rm.fields.push_back(InboundField{o.address, {}});
      continue;
    }
    // Text belongs to the latest address; text before the first one goes to unformatted.
    std::vector<uint8_t>& data = rm.fields.empty() ? rm.unformatted : rm.fields.back().data;
    for (uint8_t b : o.bytes) {
      if (b != 0x00) data.push_back(b);  // nulls are not data
    }
  }
  if (in.cutOff()) out.error = "truncated address";
  return out;
}

InboundParse<BufferImage> parseReadBuffer(std::span<const uint8_t> record, size_t cells) {
  InboundParse<BufferImage> out;
  BufferImage& image = out.value;
  if (record.empty()) {
    out.error = "empty record";
    return out;
  }
  image.aid = record[0];
  if (!readAddress(record, 1, cells, image.cursor, out.error)) return out;
  image.characters.reserve(cells);
  auto place = [&](uint8_t character) {
    if (image.characters.size() >= cells) {
      out.error = "more positions than the screen has";
      return false;
    }
    image.characters.push_back(character);
    return true;
  };
  // The attribute takes the next position, so its index is read before place() adds the 0 that
  // stands for it. Bits 0xF0 are kept as 0x30.
  auto attribute = [&](uint8_t bits) {
    image.attributes.emplace_back(uint16_t(image.characters.size()), uint8_t(bits & 0x3F));
    return place(0);
  };
  tn3270::OrderReader in(record.subspan(3), tn3270::kReadBufferOrders);
  tn3270::Order o;
  while (in.next(o)) {
    switch (o.kind) {
      case tn3270::OrderKind::StartField:
        if (!attribute(o.value)) return out;
        break;
      case tn3270::OrderKind::StartFieldExtended: {
        uint8_t bits = 0;
        // The bytes are type and value pairs; the last field attribute wins, and without one the
        // bits stay 0.
        for (size_t p = 0; p + 1 < o.bytes.size(); p += 2) {
          if (o.bytes[p] == ds::kXaFieldAttribute) bits = o.bytes[p + 1];
        }
        if (!attribute(bits)) return out;
        break;
      }
      case tn3270::OrderKind::SetAttribute:
        break;  // character attributes are not kept
      default:
        for (uint8_t b : o.bytes) {
          if (!place(b)) return out;
        }
        break;
    }
  }
  if (in.cutOff()) {
    tn3270::OrderKind k = *in.cutOff();
    out.error = k == tn3270::OrderKind::StartField           ? "truncated start field"
                : k == tn3270::OrderKind::StartFieldExtended ? "truncated start field extended"
                                                             : "truncated set attribute";
    return out;
  }
  // place() stops a surplus, so this catches a shortfall, such as 1919 positions for 1920 cells.
  if (image.characters.size() != cells) out.error = "fewer positions than the screen has";
  return out;
}

}  // namespace demohost
