#include "tn3270/dbcs_query_reply.h"

#include "tn3270/datastream_codes.h"

namespace tn3270 {
namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

std::vector<uint8_t> dbcsAsiaBody() {
  return {0x00, 0x03, 0x01, 0x80, 0x03, 0x02, 0x01};
}

std::vector<uint8_t> dbcsCharacterSetsBody(const CodePage& page, const DoubleByteSet& set) {
  // Alternate sets, several cell sizes, two-byte subsection IDs, GE; 9x12 cells.
  std::vector<uint8_t> b = {0x8E, 0x00, 0x09, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x0B};
  b.insert(b.end(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  put16(b, page.gcsgid);
  put16(b, page.cpgid);
  b.insert(b.end(), {0x01, 0x00, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x03, 0xC3, 0x01, 0x36});
  // The double-byte set: 18x12 cells, subsections 41 to 7F.
  b.insert(b.end(), {0x80, 0x20, ds::kCharsetDoubleByte, 0x12, 0x0C, 0x41, 0x7F});
  put16(b, set.gcsgid);
  put16(b, set.cpgid);
  return b;
}

}  // namespace tn3270
