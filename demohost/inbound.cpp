#include "demohost/inbound.h"

#include "demohost/ds_codes.h"
#include "tn3270/buffer_address.h"

namespace demohost {
namespace {

// Reads a two-byte address at record[at]; false when it is missing or beyond the screen.
bool readAddress(std::span<const uint8_t> record, size_t at, size_t cells, uint16_t& address,
                 std::string& error) {
  if (at + 1 >= record.size()) {
    error = "truncated address";
    return false;
  }
  address = tn3270::decodeAddress(record[at], record[at + 1]);
  if (address >= cells) {
    error = "address " + std::to_string(address) + " beyond the screen";
    return false;
  }
  return true;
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
  if (record.size() == 1 && ds::isShortReadAid(rm.aid)) {
    rm.shortRead = true;
    return out;
  }
  if (!readAddress(record, 1, cells, rm.cursor, out.error)) return out;
  for (size_t i = 3; i < record.size(); ++i) {
    uint8_t b = record[i];
    if (b == ds::kSetBufferAddress) {
      InboundField field;
      if (!readAddress(record, i + 1, cells, field.address, out.error)) return out;
      rm.fields.push_back(std::move(field));
      i += 2;
    } else if (b == 0x00) {
      continue;  // nulls are not data
    } else if (rm.fields.empty()) {
      rm.unformatted.push_back(b);
    } else {
      rm.fields.back().data.push_back(b);
    }
  }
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
  for (size_t i = 3; i < record.size(); ++i) {
    uint8_t b = record[i];
    if (b == ds::kStartField) {
      if (i + 1 >= record.size()) {
        out.error = "truncated start field";
        return out;
      }
      image.attributes.emplace_back(uint16_t(image.characters.size()), uint8_t(record[++i] & 0x3F));
      if (!place(0)) return out;
    } else if (b == ds::kStartFieldExtended) {
      if (i + 1 >= record.size() || i + 1 + 2 * size_t(record[i + 1]) >= record.size()) {
        out.error = "truncated start field extended";
        return out;
      }
      size_t pairs = record[i + 1];
      uint8_t attribute = 0;
      for (size_t p = 0; p < pairs; ++p) {
        if (record[i + 2 + 2 * p] == ds::kXaFieldAttribute)
          attribute = record[i + 3 + 2 * p] & 0x3F;
      }
      image.attributes.emplace_back(uint16_t(image.characters.size()), attribute);
      if (!place(0)) return out;
      i += 1 + 2 * pairs;
    } else if (b == ds::kSetAttribute) {
      if (i + 2 >= record.size()) {
        out.error = "truncated set attribute";
        return out;
      }
      i += 2;  // character attributes are not kept
    } else if (!place(b)) {
      return out;
    }
  }
  if (image.characters.size() != cells) out.error = "fewer positions than the screen has";
  return out;
}

}  // namespace demohost
