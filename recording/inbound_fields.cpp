#include "recording/inbound_fields.h"

#include "tn3270/buffer_address.h"
#include "tn3270/datastream_codes.h"

namespace recording {

InboundShape inboundShape(std::span<const uint8_t> d) {
  InboundShape s;
  if (d.empty()) return s;
  s.aid = d[0];
  if (s.aid == tn3270::ds::kAidStructuredField) {
    s.structuredField = true;
    return s;
  }
  if (d.size() < 3) return s;
  s.cursor = tn3270::decodeAddress(d[1], d[2]);
  // Each field is an SBA and the field's characters up to the next SBA (read modified
  // suppresses nulls, so no SBA byte stands inside the text).
  size_t i = 3;
  while (i < d.size()) {
    if (d[i] != tn3270::ds::kSetBufferAddress || i + 2 >= d.size()) {
      // Text before any SBA, or a cut-off SBA: a field at no address.
      InboundField f{0, i, i};
      while (f.end < d.size() && d[f.end] != tn3270::ds::kSetBufferAddress) ++f.end;
      if (f.end == i) f.end = d.size();
      s.fields.push_back(f);
      i = f.end;
      continue;
    }
    InboundField f{tn3270::decodeAddress(d[i + 1], d[i + 2]), i + 3, i + 3};
    while (f.end < d.size() && d[f.end] != tn3270::ds::kSetBufferAddress) ++f.end;
    s.fields.push_back(f);
    i = f.end;
  }
  return s;
}

}  // namespace recording
