/*
 * Turns the terminal's screen into the byte records sent to the host, without changing the
 * terminal. The AID and cursor address from readAidAndCursor open both the Read Buffer record and
 * the long form of Read Modified, which then append screen content to the same vector. Characters
 * in those two pass through one CharacterWriter per record, which remembers the attributes last
 * sent. The SSCP-LU read stands apart: it copies raw character values with no header.
 */
#include "tn3270/inbound.h"

#include "tn3270/buffer_address.h"

namespace tn3270 {

using namespace ds;

namespace {

void appendAddress(std::vector<uint8_t>& out, const Screen& s, uint16_t address) {
  auto a = encodeAddress(address, inboundAddressMode(s.size()));
  out.push_back(a[0]);
  out.push_back(a[1]);
}

// An unlisted type gives 0 for every cell, so put() never sees a difference and sends no SA for
// it.
uint8_t attributeValue(const ExtendedAttributes& ext, uint8_t type) {
  switch (type) {
    case kXaHighlight:
      return ext.highlight;
    case kXaForeground:
      return ext.foreground;
    case kXaBackground:
      return ext.background;
    case kXaCharset:
      return ext.charset;
    default:
      return 0;
  }
}

// Writes one character position: in character mode an SA for every reported attribute type
// that differs from the last one sent; GE before a character of the alternate set.
class CharacterWriter {
 public:
  CharacterWriter(const Terminal& t, std::vector<uint8_t>& out) : t_(t), out_(out) {}

  void put(const Cell& c) {
    if (t_.replyMode == ReplyMode::Character) {
      for (uint8_t type : t_.characterReplyTypes) {
        if (type == kXaCharset) continue;  // the alternate set travels as GE
        uint8_t v = attributeValue(c.ext, type);
        if (v != attributeValue(current_, type)) {
          // A run of cells with the same colour costs one SA, before its first character. Going
          // back to value 0 also sends an SA, since otherwise the old colour would carry on.
          out_.insert(out_.end(), {kSetAttribute, type, v});
          setValue(current_, type, v);
        }
      }
    }
    // GE covers only the character after it, so it is repeated for each one and not tracked in
    // current_.
    if (c.ext.charset == kCharsetAlternate) out_.push_back(kGraphicEscape);
    out_.push_back(c.value);
  }

 private:
  static void setValue(ExtendedAttributes& ext, uint8_t type, uint8_t v) {
    switch (type) {
      case kXaHighlight:
        ext.highlight = v;
        break;
      case kXaForeground:
        ext.foreground = v;
        break;
      case kXaBackground:
        ext.background = v;
        break;
      default:
        break;
    }
  }

  const Terminal& t_;
  std::vector<uint8_t>& out_;
  ExtendedAttributes current_;
};

}  // namespace

std::vector<uint8_t> readAidAndCursor(const Terminal& t, uint8_t aid) {
  std::vector<uint8_t> out{aid};
  appendAddress(out, t.screen, t.screen.cursor());
  return out;
}

std::vector<uint8_t> readSscpLu(const Terminal& t, uint16_t inputStart) {
  std::vector<uint8_t> out;
  for (uint32_t a = inputStart; a < t.screen.size(); ++a) {
    uint8_t v = t.screen.cell(static_cast<uint16_t>(a)).value;
    if (v != 0 && !t.screen.cell(static_cast<uint16_t>(a)).isAttribute) out.push_back(v);
  }
  return out;
}

std::vector<uint8_t> readModified(const Terminal& t, uint8_t aid, bool all) {
  // The short form returns before any address is written, so the record is exactly one byte.
  if (!all && isShortReadAid(aid)) return {aid};
  const Screen& s = t.screen;
  std::vector<uint8_t> out = readAidAndCursor(t, aid);
  CharacterWriter w(t, out);
  if (!s.isFormatted()) {
    for (uint16_t a = 0; a < s.size(); ++a) {
      if (s.cell(a).value != 0) w.put(s.cell(a));
    }
    return out;
  }
  for (const Field& f : s.fields()) {
    if (!f.isModified()) continue;
    out.push_back(kSetBufferAddress);
    uint16_t a = f.firstData(s.size());
    appendAddress(out, s, a);
    // Counting by length rather than comparing addresses lets a field run past the end of the
    // buffer. A modified field of length 0 still sends its SBA.
    for (uint16_t n = 0; n < f.length; ++n, a = s.next(a)) {
      if (s.cell(a).value != 0) w.put(s.cell(a));
    }
  }
  return out;
}

std::vector<uint8_t> readBuffer(const Terminal& t, uint8_t aid) {
  const Screen& s = t.screen;
  std::vector<uint8_t> out = readAidAndCursor(t, aid);
  out.reserve(out.size() + s.size() * 2);
  CharacterWriter w(t, out);
  for (uint16_t a = 0; a < s.size(); ++a) {
    const Cell& c = s.cell(a);
    if (!c.isAttribute) {
      w.put(c);
      continue;
    }
    uint8_t attribute = sixBitCode(c.value);
    if (t.replyMode == ReplyMode::Field) {
      out.insert(out.end(), {kStartField, attribute});
      continue;
    }
    std::vector<uint8_t> pairs{kXaFieldAttribute, attribute};
    for (uint8_t type : {kXaHighlight, kXaForeground, kXaCharset, kXaBackground}) {
      uint8_t v = attributeValue(c.ext, type);
      if (v != 0) pairs.insert(pairs.end(), {type, v});
    }
    out.push_back(kStartFieldExtended);
    // The count is in pairs, not bytes: the field attribute plus a highlight and a foreground make
    // six bytes and a count of 3.
    out.push_back(static_cast<uint8_t>(pairs.size() / 2));
    out.insert(out.end(), pairs.begin(), pairs.end());
  }
  return out;
}

}  // namespace tn3270
