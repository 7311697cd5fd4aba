#include "tn3270/trace_decode.h"

#include <cstdio>

#include "tn3270/buffer_address.h"
#include "tn3270/datastream_codes.h"
#include "tn3270/file_transfer_fields.h"
#include "tn3270/outbound.h"

namespace tn3270 {

using namespace ds;

namespace {

std::string hexByte(uint8_t b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

// With 80 columns, address 90 gives row 90 / 80 + 1 = 2 and column 90 % 80 + 1 = 11, so "2,11".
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
  // The comma goes in front of a word only when one is already there; with none of these bits set
  // the result is "WCC()".
  auto add = [&w](const char* s) { w += w.empty() ? s : std::string(",") + s; };
  if (wcc & kWccReset) add("reset");
  if (wcc & kWccStartPrinter) add("print");
  if (wcc & kWccAlarm) add("alarm");
  if (wcc & kWccRestore) add("restore");
  if (wcc & kWccResetMdt) add("resetMDT");
  return "WCC(" + w + ")";
}

// nullptr for an unknown code leaves the wording to the caller: command() prints the byte in hex,
// describeField() a question mark.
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
  // The order matters, because the PF number is the index plus one: F1 at index 0 is PF1, 7A at
  // index 9 is PF10.
  static const uint8_t pf[] = {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
                               0xF9, 0x7A, 0x7B, 0x7C, 0xC1, 0xC2, 0xC3, 0xC4,
                               0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C};
  for (size_t i = 0; i < sizeof pf; ++i) {
    if (pf[i] == aid) return "PF" + std::to_string(i + 1);
  }
  return "AID " + hexByte(aid);
}

bool nonDisplay(uint8_t attribute) {
  return (attribute & kAttrDisplayMask) == kAttrNonDisplay;
}

// One structured field in words. Outbound 3270DS names its command only: the words of its
// write follow as it is applied.
std::string describeField(std::span<const uint8_t> field) {
  // Two length bytes come before the id, so the field needs at least 3 bytes; inboundFields()
  // checks that before it calls.
  uint8_t id = field[2];
  std::span<const uint8_t> body = field.subspan(3);
  switch (id) {
    case kSfReadPartition: {
      std::string out = " ReadPartition(";
      // body[0] is the partition ID and body[1] the operation; a field too short for both leaves
      // the parentheses empty.
      if (body.size() >= 2) {
        out += body[1] == kRpQuery       ? "Query"
               : body[1] == kRpQueryList ? "QueryList"
                                         : hexByte(body[1]);
      }
      return out + ")";
    }
    case kSfEraseReset:
      return " EraseReset";
    case kSfSetReplyMode:
      return " SetReplyMode(" + (body.size() >= 2 ? hexByte(body[1]) : std::string("?")) + ")";
    case kSfOutbound3270: {
      if (body.size() < 2) return "";
      const char* name = commandName(body[1]);
      return std::string(" Outbound3270DS ") + (name ? name : "?");
    }
    case dft::kFieldId:
      return " " + dft::describe(field);
    case kSfQueryReply:
      return " QueryReply(" + (body.empty() ? std::string("?") : hexByte(body[0])) + ")";
    default:
      return " SF(" + hexByte(id) + ", " + std::to_string(field.size()) + " bytes)";
  }
}

// The structured fields of an inbound record (after its AID).
std::string inboundFields(std::span<const uint8_t> d) {
  std::string out;
  // d[0] is the AID, so the first field starts at 1.
  size_t i = 1;
  while (i + 3 <= d.size()) {
    size_t len = (static_cast<size_t>(d[i]) << 8) | d[i + 1];
    // Length 0 means the field runs to the end of the record: at i = 1 in a record of 10 bytes it
    // becomes 9.
    if (len == 0) len = d.size() - i;
    // Under 3 a length does not cover its own header, and past the end it would read outside the
    // record. The walk stops here, since the start of the next field is then unknown.
    if (len < 3 || i + len > d.size()) {
      out += " (bad structured field length " + std::to_string(len) + ")";
      return out;
    }
    out += describeField(d.subspan(i, len));
    i += len;
  }
  return out;
}

}  // namespace

// Answers from the cache when asked for the position after the last one, and otherwise searches
// backwards for the attribute that governs it. The cached answer is not checked against the
// screen, so callers use forget() when attributes may have changed.
bool FieldVisibility::hidden(const Screen& s, uint16_t a) {
  // The next position on carries the state on: a character there, even one written over an
  // attribute, belongs to the field before it.
  if (known_ && a == s.next(last_)) {
    last_ = a;
    return hidden_;
  }
  known_ = true;
  last_ = a;
  hidden_ = false;
  // When the position itself holds an attribute, the search starts one before it, so the answer
  // comes from the preceding field.
  uint16_t p = s.cell(a).isAttribute ? s.previous(a) : a;
  // The count bounds the walk: a screen without attributes ends it after size() steps, with
  // hidden_ still false.
  for (size_t n = 0; n < s.size(); ++n, p = s.previous(p)) {
    if (s.cell(p).isAttribute) {
      hidden_ = nonDisplay(s.cell(p).value);
      break;
    }
  }
  return hidden_;
}

void OutboundTrace::command(uint8_t command) {
  const char* name = commandName(command);
  out_ += name ? name : "unknown command " + hexByte(command);
}

void OutboundTrace::wcc(uint8_t wcc) {
  out_ += " " + wccWords(wcc);
}

// A run is visible text followed by a hidden count, so a visible character after hidden ones has
// to flush first. A, B, three hidden and C come out as " 'AB' (3 hidden) 'C'" after the last
// flush.
void TraceText::character(uint8_t ebcdic, bool hidden) {
  if (hidden) {
    ++hidden_;
    return;
  }
  if (hidden_) flush();
  uint8_t c = ebcdic >= 0x40 ? page_.local(ebcdic) : '.';
  // Control characters that come out of the code page become dots too; a newline among them would
  // split the trace line.
  text_ += static_cast<char>(c < 0x20 || c == 0x7F ? '.' : c);
}

void TraceText::flush() {
  if (!text_.empty()) out_ += " '" + text_ + "'";
  if (hidden_ && runs_ == HiddenRuns::Uncounted) out_ += " (hidden)";
  if (hidden_ && runs_ == HiddenRuns::Counted) out_ += " (" + std::to_string(hidden_) + " hidden)";
  text_.clear();
  hidden_ = 0;
}

void OutboundTrace::order(const Order& o, uint16_t address, const Screen& s) {
  if (o.kind == OrderKind::Text || o.kind == OrderKind::GraphicEscape) {
    // The characters are on the screen now: each is shown as the field it landed in says.
    if (o.kind == OrderKind::GraphicEscape) {
      // The escaped character is in value, not in bytes, and is shown through the same code page
      // as plain text.
      words_.character(o.value, visibility_.hidden(s, address));
      return;
    }
    uint16_t a = address;
    // A run can cross from one field into another, so each byte is checked at its own position.
    for (uint8_t b : o.bytes) {
      words_.character(b, visibility_.hidden(s, a));
      a = s.next(a);
    }
    return;
  }
  // Other orders can move the address or change attributes, so the remembered field state no
  // longer holds.
  visibility_.forget();
  words_.flush();
  auto where = [&] {
    // A refused address can lie outside the screen, where a row and column would mislead: on 24 by
    // 80, address 1920 prints as "1920 (past the end)".
    return o.address < s.size() ? rowCol(s, o.address)
                                : std::to_string(o.address) + " (past the end)";
  };
  switch (o.kind) {
    case OrderKind::StartField:
      out_ += " SF(" + attributeWords(o.value) + ")";
      break;
    case OrderKind::StartFieldExtended:
      out_ += " SFE(";
      // The bytes are type and value pairs; testing k + 1 leaves out an unpaired last byte.
      for (size_t k = 0; k + 1 < o.bytes.size(); k += 2) {
        if (k) out_ += ",";
        out_ += o.bytes[k] == kXaFieldAttribute
                    ? attributeWords(o.bytes[k + 1])
                    : hexByte(o.bytes[k]) + "=" + hexByte(o.bytes[k + 1]);
      }
      out_ += ")";
      break;
    case OrderKind::SetBufferAddress:
      out_ += " SBA(" + where() + ")";
      break;
    case OrderKind::EraseUnprotectedToAddress:
      out_ += " EUA(" + where() + ")";
      break;
    case OrderKind::RepeatToAddress:
      out_ += " RA(" + where() + "," + (o.alternate ? "GE " : "") + hexByte(o.value) + ")";
      break;
    case OrderKind::SetAttribute:
      out_ += " SA(" + hexByte(o.value) + "=" + hexByte(o.setting) + ")";
      break;
    case OrderKind::ModifyField:
      out_ += " MF(" + std::to_string(o.bytes.size() / 2) + " pairs)";
      break;
    case OrderKind::InsertCursor:
      out_ += " IC";
      break;
    case OrderKind::ProgramTab:
      out_ += " PT";
      break;
    // Both kinds returned above and never get here.
    case OrderKind::Text:
    case OrderKind::GraphicEscape:
      break;
  }
}

void OutboundTrace::cutOff() {
  words_.flush();
  out_ += " (record ends inside an order)";
}

void OutboundTrace::structuredField(std::span<const uint8_t> field) {
  // What was found before this field may not hold for characters written by it or after it.
  visibility_.forget();
  words_.flush();
  out_ += describeField(field);
}

void OutboundTrace::badStructuredFieldLength(size_t length) {
  words_.flush();
  out_ += " (bad structured field length " + std::to_string(length) + ")";
}

std::string OutboundTrace::text() {
  // Brings in characters still waiting at the end of the record; a second call in a row returns
  // the same words.
  words_.flush();
  return out_.empty() ? "(empty record)" : out_;
}

std::string decodeOutbound(std::span<const uint8_t> record, const Terminal& terminal) {
  Terminal copy = terminal;
  // codePage is dereferenced here and must not be null.
  OutboundTrace words(*terminal.codePage);
  applyOutbound(record, copy, &words);
  return words.text();
}

std::optional<uint8_t> commandFromWords(std::string_view name) {
  // From the top down: the SNA code of a command comes before its local one.
  for (int c = 0xFF; c >= 0; --c) {
    const char* n = commandName(uint8_t(c));
    if (n != nullptr && name == n) return uint8_t(c);
  }
  return std::nullopt;
}

std::optional<uint8_t> wccFromWords(std::string_view words) {
  if (!words.starts_with("WCC(") || !words.ends_with(")")) return std::nullopt;
  std::string_view list = words.substr(4, words.size() - 5);
  uint8_t wcc = 0;
  const uint8_t bits[] = {kWccReset, kWccStartPrinter, kWccAlarm, kWccRestore, kWccResetMdt};
  while (!list.empty()) {
    std::string_view word = list.substr(0, list.find(','));
    list.remove_prefix(std::min(list.size(), word.size() + 1));
    bool known = false;
    for (uint8_t bit : bits) {
      if (wccWords(bit) != "WCC(" + std::string(word) + ")") continue;
      wcc |= bit;
      known = true;
    }
    if (!known) return std::nullopt;
  }
  // Hosts send the WCC as a graphic, whose code always holds the reset bit.
  return (wcc & kWccReset) ? sixBitCode(wcc & 0x3F) : wcc;
}

std::optional<uint8_t> attributeFromWords(std::string_view words) {
  for (int a = 0; a < 0x40; ++a)
    if (attributeWords(uint8_t(a)) == words) return sixBitCode(uint8_t(a));
  return std::nullopt;
}

std::optional<uint8_t> aidFromWords(std::string_view name) {
  for (int aid = 0; aid <= 0xFF; ++aid)
    if (aidName(uint8_t(aid)) == name) return uint8_t(aid);
  return std::nullopt;
}

std::string decodeInbound(std::span<const uint8_t> d, const Screen& s, const CodePage& page,
                          HiddenRuns runs) {
  if (d.empty()) return "(empty record)";
  std::string out = aidName(d[0]);
  if (d[0] == kAidStructuredField) return out + inboundFields(d);
  if (d.size() < 3) return out;
  uint16_t cursor = decodeAddress(d[1], d[2]);
  out += " cursor(" + (cursor < s.size() ? rowCol(s, cursor) : std::to_string(cursor)) + ")";
  // Fields: SBA address, then their text, read against the screen they came from.
  TraceText words(page, out, runs);
  FieldVisibility visibility;
  OrderReader in(d.subspan(3), kReadModifiedOrders);
  Order o;
  uint16_t address = 0;
  while (in.next(o)) {
    if (o.kind == OrderKind::SetBufferAddress) {
      words.flush();
      address = o.address < s.size() ? o.address : 0;
      out += " SBA(" + rowCol(s, address) + ")";
      visibility.forget();
      continue;
    }
    for (uint8_t b : o.bytes) {
      words.character(b, visibility.hidden(s, address));
      address = s.next(address);
    }
  }
  words.flush();
  return out;
}

}  // namespace tn3270
