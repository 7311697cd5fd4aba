#include "tn3270/query_reply.h"

#include <algorithm>

#include "tn3270/datastream_codes.h"
#include "tn3270/dbcs_query_reply.h"

namespace tn3270 {

namespace {

// Every reply this terminal sends, in the order it sends them.
constexpr uint8_t kSupported[] = {
    ds::kQrSummary,       ds::kQrUsableArea, ds::kQrAlphanumericPartitions,
    ds::kQrCharacterSets, ds::kQrColor,      ds::kQrHighlighting,
    ds::kQrReplyModes,    ds::kQrDdm,        ds::kQrImplicitPartition};
// On a double-byte page, DBCS-Asia too, after Reply Modes.
constexpr uint8_t kSupportedDoubleByte[] = {
    ds::kQrSummary,          ds::kQrUsableArea, ds::kQrAlphanumericPartitions,
    ds::kQrCharacterSets,    ds::kQrColor,      ds::kQrHighlighting,
    ds::kQrReplyModes,       ds::kQrDbcsAsia,   ds::kQrDdm,
    ds::kQrImplicitPartition};

std::span<const uint8_t> supported(const Terminal& t) {
  if (t.codePage->doubleByteSet() != nullptr) return kSupportedDoubleByte;
  return kSupported;
}

void put16(std::vector<uint8_t>& out, size_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Appends one reply: its length (counting itself), 81, the code, then the body.
void appendReply(std::vector<uint8_t>& out, uint8_t code, const std::vector<uint8_t>& body) {
  put16(out, body.size() + 4);
  out.push_back(0x81);
  out.push_back(code);
  out.insert(out.end(), body.begin(), body.end());
}

std::vector<uint8_t> body(const Terminal& t, uint8_t code, std::span<const uint8_t> listed) {
  std::vector<uint8_t> b;
  size_t cells = static_cast<size_t>(t.alternateRows) * t.alternateCols;
  switch (code) {
    case ds::kQrSummary:
      b.assign(listed.begin(), listed.end());
      break;
    case ds::kQrUsableArea:
      b = {0x01, 0x00};  // 12/14-bit addressing; cells are a fixed matrix
      put16(b, t.alternateCols);
      put16(b, t.alternateRows);
      b.push_back(0x01);                          // units: millimetres
      b.insert(b.end(), {0x00, 0x0A, 0x02, 0xE5,  // Xr: distance between points across
                         0x00, 0x02, 0x00, 0x6F,  // Yr: down
                         0x09, 0x0C});            // points per cell across and down
      put16(b, cells);
      break;
    case ds::kQrAlphanumericPartitions:
      b = {0x00};
      put16(b, cells);
      b.push_back(0x00);
      break;
    case ds::kQrCharacterSets:
      if (const DoubleByteSet* set = t.codePage->doubleByteSet()) {
        b = dbcsCharacterSetsBody(*t.codePage, *set);
        break;
      }
      // GE supported, CGCSGIDs present; 9x12 cells; descriptors of 7 bytes: the base set of
      // the session's code page and the alternate (APL) set 963/310 for GE.
      b = {0x82, 0x00, 0x09, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x07};
      b.insert(b.end(), {0x00, 0x10, 0x00});
      put16(b, t.codePage->gcsgid);
      put16(b, t.codePage->cpgid);
      b.insert(b.end(), {0x01, 0x00, 0xF1, 0x03, 0xC3, 0x01, 0x36});
      break;
    case ds::kQrColor:
      b = {0x00, 0x10, 0x00, 0xF4};  // 16 pairs; the default colour is green
      for (uint8_t c = 0xF1; c != 0x00; ++c) {
        b.push_back(c);
        b.push_back(t.color ? c : 0x00);
      }
      break;
    case ds::kQrHighlighting:
      b = {0x05, 0x00, 0xF0, 0xF1, 0xF1, 0xF2, 0xF2, 0xF4, 0xF4, 0xF8, 0xF8};
      break;
    case ds::kQrReplyModes:
      b = {0x00, 0x01, 0x02};
      break;
    case ds::kQrDdm:
      b = {0x00, 0x00};                 // flags
      put16(b, t.dftBufferSize);        // LIMIN: largest DDM field inbound
      put16(b, t.dftBufferSize);        // LIMOUT: outbound
      b.insert(b.end(), {0x01, 0x01});  // one subset, DDM subset 1
      break;
    case ds::kQrDbcsAsia:
      b = dbcsAsiaBody();
      break;
    case ds::kQrImplicitPartition:
      b = {0x00, 0x00, 0x0B, 0x01, 0x00};
      put16(b, t.defaultCols);
      put16(b, t.defaultRows);
      put16(b, t.alternateCols);
      put16(b, t.alternateRows);
      break;
    default:
      break;
  }
  return b;
}

std::vector<uint8_t> build(const Terminal& t, std::span<const uint8_t> codes) {
  std::vector<uint8_t> out{ds::kAidStructuredField};
  for (uint8_t code : codes) appendReply(out, code, body(t, code, codes));
  return out;
}

}  // namespace

std::vector<uint8_t> queryReplies(const Terminal& t) {
  return build(t, supported(t));
}

std::vector<uint8_t> queryListReplies(const Terminal& t, uint8_t requestType,
                                      std::span<const uint8_t> codes) {
  if (requestType != 0x00) return queryReplies(t);
  std::vector<uint8_t> wanted;
  for (uint8_t code : supported(t)) {
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) wanted.push_back(code);
  }
  if (wanted.empty()) {
    std::vector<uint8_t> out{ds::kAidStructuredField};
    appendReply(out, ds::kQrNull, {});
    return out;
  }
  return build(t, wanted);
}

}  // namespace tn3270
