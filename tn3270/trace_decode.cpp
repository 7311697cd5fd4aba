#include "tn3270/trace_decode.h"

#include <cstdio>
#include <optional>

#include "tn3270/buffer_address.h"
#include "tn3270/datastream_codes.h"
#include "tn3270/file_transfer_fields.h"

namespace tn3270 {

using namespace ds;

namespace {

std::string hexByte(uint8_t b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

std::string rowCol(const Screen& s, uint16_t a) {
  return std::to_string(a / s.cols() + 1) + "," + std::to_string(a % s.cols() + 1);
}

std::string attributeWords(uint8_t a) {
  std::string w = (a & kAttrProtected) ? "protected" : "unprotected";
  if (a & kAttrNumeric) w += ",numeric";
  if ((a & kAttrDisplayMask) == kAttrNonDisplay) w += ",nondisplay";
  if ((a & kAttrDisplayMask) == kAttrIntensified) w += ",intensified";
  if (a & kAttrModified) w += ",modified";
  return w;
}

std::string wccWords(uint8_t wcc) {
  std::string w;
  auto add = [&w](const char* s) { w += w.empty() ? s : std::string(",") + s; };
  if (wcc & kWccReset) add("reset");
  if (wcc & kWccStartPrinter) add("print");
  if (wcc & kWccAlarm) add("alarm");
  if (wcc & kWccRestore) add("restore");
  if (wcc & kWccResetMdt) add("resetMDT");
  return "WCC(" + w + ")";
}

const char* commandName(uint8_t c) {
  switch (c) {
    case kWrite:
    case kWriteLocal:
      return "Write";
    case kEraseWrite:
    case kEraseWriteLocal:
      return "EraseWrite";
    case kEraseWriteAlternate:
    case kEraseWriteAlternateLocal:
      return "EraseWriteAlternate";
    case kEraseAllUnprotected:
    case kEraseAllUnprotectedLocal:
      return "EraseAllUnprotected";
    case kWriteStructuredField:
    case kWriteStructuredFieldLocal:
      return "WriteStructuredField";
    case kReadBuffer:
    case kReadBufferLocal:
      return "ReadBuffer";
    case kReadModified:
    case kReadModifiedLocal:
      return "ReadModified";
    case kReadModifiedAll:
    case kReadModifiedAllLocal:
      return "ReadModifiedAll";
    case kNoOpLocal:
      return "NoOp";
    default:
      return nullptr;
  }
}

// Walks orders and data, keeping the buffer address so text in non-display fields can be
// hidden. `attributes` tracks fields started in this record, on top of the screen's.
class OrderWalker {
 public:
  OrderWalker(const Screen& s, const CodePage& page, std::string& out)
      : s_(s), page_(page), out_(out), overlay_(s.size(), -1) {}

  void walk(std::span<const uint8_t> d, size_t i, uint16_t address) {
    moveTo(address);
    while (i < d.size()) {
      uint8_t b = d[i++];
      auto need = [&](size_t n) {
        if (i + n > d.size()) {
          flush();
          out_ += " (record ends inside an order)";
          return false;
        }
        return true;
      };
      switch (b) {
        case kStartField:
          if (!need(1)) return;
          flush();
          out_ += " SF(" + attributeWords(d[i]) + ")";
          mark(d[i++]);
          break;
        case kStartFieldExtended: {
          if (!need(1)) return;
          size_t n = d[i++];
          if (!need(n * 2)) return;
          flush();
          out_ += " SFE(";
          uint8_t attr = 0;
          for (size_t k = 0; k < n; ++k, i += 2) {
            if (k) out_ += ",";
            if (d[i] == kXaFieldAttribute) {
              attr = d[i + 1];
              out_ += attributeWords(attr);
            } else {
              out_ += hexByte(d[i]) + "=" + hexByte(d[i + 1]);
            }
          }
          out_ += ")";
          mark(attr);
          break;
        }
        case kSetBufferAddress:
        case kRepeatToAddress:
        case kEraseUnprotectedToAddress: {
          if (!need(2)) return;
          flush();
          uint16_t a = decodeAddress(d[i], d[i + 1]);
          i += 2;
          std::string where = a < s_.size() ? rowCol(s_, a) : std::to_string(a) + " (past the end)";
          if (b == kSetBufferAddress) {
            out_ += " SBA(" + where + ")";
            if (a < s_.size()) moveTo(a);
          } else if (b == kEraseUnprotectedToAddress) {
            out_ += " EUA(" + where + ")";
            if (a < s_.size()) moveTo(a);
          } else {
            if (!need(1)) return;
            bool ge = d[i] == kGraphicEscape;
            if (ge && !need(2)) return;
            uint8_t ch = ge ? d[i + 1] : d[i];
            i += ge ? 2 : 1;
            out_ += " RA(" + where + "," + (ge ? "GE " : "") + hexByte(ch) + ")";
            if (a < s_.size()) moveTo(a);
          }
          break;
        }
        case kSetAttribute:
          if (!need(2)) return;
          flush();
          out_ += " SA(" + hexByte(d[i]) + "=" + hexByte(d[i + 1]) + ")";
          i += 2;
          break;
        case kModifyField: {
          if (!need(1)) return;
          size_t n = d[i++];
          if (!need(n * 2)) return;
          flush();
          out_ += " MF(" + std::to_string(n) + " pairs)";
          i += n * 2;
          break;
        }
        case kInsertCursor:
          flush();
          out_ += " IC";
          break;
        case kProgramTab:
          flush();
          out_ += " PT";
          break;
        case kGraphicEscape:
          if (!need(1)) return;
          character(d[i++]);
          break;
        default:
          character(b);
          break;
      }
    }
    flush();
  }

  // Data characters one by one, as in an inbound field after SBA.
  void text(std::span<const uint8_t> d, uint16_t address) {
    moveTo(address);
    for (uint8_t b : d) character(b);
    flush();
  }

 private:
  static bool nonDisplay(int attribute) {
    return (attribute & kAttrDisplayMask) == kAttrNonDisplay;
  }

  // A jump: find the attribute that governs the new address (once per address order).
  void moveTo(uint16_t a) {
    address_ = a;
    hiddenHere_ = hiddenAt(a);
  }

  // One step on: an attribute there (set in this record, or already on the screen) decides.
  void step() {
    address_ = s_.next(address_);
    if (overlay_[address_] >= 0) {
      hiddenHere_ = nonDisplay(overlay_[address_]);
    } else if (s_.cell(address_).isAttribute) {
      hiddenHere_ = nonDisplay(s_.cell(address_).value);
    }
  }

  void mark(uint8_t attribute) {
    overlay_[address_] = attribute;
    hiddenHere_ = nonDisplay(attribute);
    step();
  }

  bool hiddenAt(uint16_t a) const {
    for (size_t n = 0; n < s_.size(); ++n) {
      if (overlay_[a] >= 0) return nonDisplay(overlay_[a]);
      if (s_.cell(a).isAttribute) return nonDisplay(s_.cell(a).value);
      a = s_.previous(a);
    }
    return false;
  }

  void character(uint8_t b) {
    if (overlay_[address_] < 0 && s_.cell(address_).isAttribute) {
      // The character replaces an attribute: it joins the field before it from here on.
      hiddenHere_ = hiddenAt(s_.previous(address_));
    }
    if (hiddenHere_) {
      ++hidden_;
    } else {
      if (hidden_) flush();
      uint8_t c = b >= 0x40 ? page_.local(b) : '.';
      text_ += static_cast<char>(c < 0x20 || c == 0x7F ? '.' : c);
    }
    step();
  }

  void flush() {
    if (!text_.empty()) out_ += " '" + text_ + "'";
    if (hidden_) out_ += " (" + std::to_string(hidden_) + " hidden)";
    text_.clear();
    hidden_ = 0;
  }

  const Screen& s_;
  const CodePage& page_;
  std::string& out_;
  std::vector<int> overlay_;
  uint16_t address_ = 0;
  bool hiddenHere_ = false;
  std::string text_;
  size_t hidden_ = 0;
};

std::string aidName(uint8_t aid) {
  switch (aid) {
    case kAidNone:
      return "NoAID";
    case kAidEnter:
      return "Enter";
    case kAidClear:
      return "Clear";
    case kAidPa1:
      return "PA1";
    case kAidPa2:
      return "PA2";
    case kAidPa3:
      return "PA3";
    case kAidStructuredField:
      return "StructuredField";
    case kAidReadPartition:
      return "ReadPartition";
    case kAidSelectorPen:
      return "SelectorPen";
    case kAidSysReq:
      return "SysReq";
    default:
      break;
  }
  static const uint8_t pf[] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
                               0xF9, 0x7A, 0x7B, 0x7C, 0xC1, 0xC2, 0xC3, 0xC4,
                               0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C};
  for (size_t i = 0; i < sizeof pf; ++i) {
    if (pf[i] == aid) return "PF" + std::to_string(i + 1);
  }
  return "AID " + hexByte(aid);
}

std::string structuredFields(std::span<const uint8_t> d, const Screen& s, const CodePage& page) {
  std::string out;
  size_t i = 1;
  while (i + 3 <= d.size()) {
    size_t len = (static_cast<size_t>(d[i]) << 8) | d[i + 1];
    if (len == 0) len = d.size() - i;
    if (len < 3 || i + len > d.size()) {
      out += " (bad structured field length " + std::to_string(len) + ")";
      return out;
    }
    uint8_t id = d[i + 2];
    auto body = d.subspan(i + 3, len - 3);
    switch (id) {
      case kSfReadPartition:
        out += " ReadPartition(";
        if (body.size() >= 2) {
          out += body[1] == 0x02 ? "Query" : body[1] == 0x03 ? "QueryList" : hexByte(body[1]);
        }
        out += ")";
        break;
      case kSfEraseReset:
        out += " EraseReset";
        break;
      case kSfSetReplyMode:
        out += " SetReplyMode(" + (body.size() >= 2 ? hexByte(body[1]) : std::string("?")) + ")";
        break;
      case kSfOutbound3270:
        if (body.size() >= 2) {
          const char* name = commandName(body[1]);
          out += std::string(" Outbound3270DS ") + (name ? name : "?");
          if (body.size() >= 3) {
            out += " " + wccWords(body[2]);
            OrderWalker w(s, page, out);
            w.walk(body, 3, 0);
          }
        }
        break;
      case dft::kFieldId:
        out += " " + dft::describe(d.subspan(i, len));
        break;
      case 0x81:  // inbound Query Reply
        out += " QueryReply(" + (body.empty() ? std::string("?") : hexByte(body[0])) + ")";
        break;
      default:
        out += " SF(" + hexByte(id) + ", " + std::to_string(len) + " bytes)";
    }
    i += len;
  }
  return out;
}

}  // namespace

std::string decodeOutbound(std::span<const uint8_t> d, const Screen& s, const CodePage& page) {
  if (d.empty()) return "(empty record)";
  const char* name = commandName(d[0]);
  if (!name) return "unknown command " + hexByte(d[0]);
  std::string out = name;
  switch (d[0]) {
    case kWrite:
    case kWriteLocal:
    case kEraseWrite:
    case kEraseWriteLocal:
    case kEraseWriteAlternate:
    case kEraseWriteAlternateLocal:
      if (d.size() >= 2) {
        out += " " + wccWords(d[1]);
        bool write = d[0] == kWrite || d[0] == kWriteLocal;
        // After an erase the old screen means nothing.
        Screen blank(s.rows(), s.cols());
        OrderWalker w(write ? s : blank, page, out);
        w.walk(d, 2, write ? s.cursor() : 0);
      }
      break;
    case kWriteStructuredField:
    case kWriteStructuredFieldLocal:
      out += structuredFields(d, s, page);
      break;
    default:
      break;
  }
  return out;
}

std::string decodeInbound(std::span<const uint8_t> d, const Screen& s, const CodePage& page) {
  if (d.empty()) return "(empty record)";
  std::string out = aidName(d[0]);
  if (d[0] == kAidStructuredField) return out + structuredFields(d, s, page);
  if (d.size() < 3) return out;
  uint16_t cursor = decodeAddress(d[1], d[2]);
  out += " cursor(" + (cursor < s.size() ? rowCol(s, cursor) : std::to_string(cursor)) + ")";
  // Fields: SBA address, then text up to the next SBA.
  size_t i = 3;
  uint16_t address = 0;
  while (i < d.size()) {
    size_t j = i;
    if (d[i] == kSetBufferAddress && i + 2 < d.size()) {
      address = decodeAddress(d[i + 1], d[i + 2]);
      if (address >= s.size()) address = 0;
      out += " SBA(" + rowCol(s, address) + ")";
      j = i + 3;
    }
    size_t end = j;
    while (end < d.size() && d[end] != kSetBufferAddress) ++end;
    if (end == i) break;  // an SBA cut off by the end of the record
    OrderWalker w(s, page, out);
    w.text(d.subspan(j, end - j), address);
    i = end;
  }
  return out;
}

}  // namespace tn3270
