#include "tn3270/outbound.h"

#include <optional>

#include "tn3270/buffer_address.h"
#include "tn3270/file_transfer_fields.h"
#include "tn3270/inbound.h"
#include "tn3270/query_reply.h"

namespace tn3270 {

using namespace ds;

namespace {

// Reads one record left to right; every read is bounds-checked.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool atEnd() const { return pos_ >= bytes_.size(); }
  size_t left() const { return bytes_.size() - pos_; }
  uint8_t take() { return bytes_[pos_++]; }
  uint8_t peek() const { return bytes_[pos_]; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

void applyAttributePair(ExtendedAttributes& ext, uint8_t type, uint8_t value) {
  switch (type) {
    case kXaHighlight:
      ext.highlight = value;
      break;
    case kXaForeground:
      ext.foreground = value;
      break;
    case kXaBackground:
      ext.background = value;
      break;
    case kXaCharset:
      ext.charset = value;
      break;
    case kXaValidation:
      ext.validation = value;
      break;
    case kXaOutlining:
      ext.outlining = value;
      break;
    default:
      break;  // transparency and unknown types change nothing shown
  }
}

// One W/EW/EWA body: WCC, then orders and data.
class WriteInterpreter {
 public:
  WriteInterpreter(Terminal& t, OutboundResult& r) : s_(t.screen), r_(r) {}

  void run(Cursor& in, uint16_t startAddress) {
    address_ = startAddress;
    if (in.atEnd()) return;  // a write with no WCC changes nothing
    uint8_t wcc = in.take();
    if (wcc & kWccResetMdt) resetAllMdts();
    if (wcc & kWccRestore) r_.restoreKeyboard = true;
    if (wcc & kWccAlarm) r_.alarm = true;
    while (!in.atEnd()) {
      if (!step(in)) return;
    }
  }

 private:
  bool fail(Verdict v, std::string problem) {
    r_.verdict = v;
    r_.problem = std::move(problem);
    return false;
  }

  void resetAllMdts() {
    for (uint16_t a = 0; a < s_.size(); ++a) {
      Cell& c = s_.cell(a);
      if (c.isAttribute && (c.value & kAttrModified)) {
        c.value = static_cast<uint8_t>(c.value & ~kAttrModified);
        r_.screenChanged = true;
      }
    }
  }

  std::optional<uint16_t> takeAddress(Cursor& in, const char* order) {
    if (in.left() < 2) {
      fail(Verdict::Truncated, std::string(order) + " cut off by the end of the record");
      return std::nullopt;
    }
    uint8_t b1 = in.take();
    uint8_t b2 = in.take();
    uint16_t a = decodeAddress(b1, b2);
    if (a >= s_.size()) {
      fail(Verdict::BadAddress, std::string(order) + " address " + std::to_string(a) +
                                    " past the end of a " + std::to_string(s_.size()) +
                                    "-cell buffer");
      return std::nullopt;
    }
    return a;
  }

  void putChar(uint8_t ebcdic, bool alternate) {
    Cell& c = s_.cell(address_);
    c.setChar(ebcdic);
    c.ext = characterAttributes_;
    if (alternate) c.ext.charset = kCharsetAlternate;
    address_ = s_.next(address_);
    r_.screenChanged = true;
  }

  bool step(Cursor& in) {
    uint8_t b = in.take();
    bool wasData = lastWasData_;
    lastWasData_ = false;
    switch (b) {
      case kStartField: {
        if (in.atEnd()) return fail(Verdict::Truncated, "SF cut off by the end of the record");
        Cell& c = s_.cell(address_);
        c.setAttribute(in.take());
        c.ext = {};
        address_ = s_.next(address_);
        r_.screenChanged = true;
        return true;
      }
      case kStartFieldExtended: {
        if (in.atEnd()) return fail(Verdict::Truncated, "SFE cut off by the end of the record");
        uint8_t n = in.take();
        if (in.left() < static_cast<size_t>(n) * 2) {
          return fail(Verdict::Truncated, "SFE pairs cut off by the end of the record");
        }
        uint8_t attribute = 0;
        ExtendedAttributes ext;
        for (uint8_t i = 0; i < n; ++i) {
          uint8_t type = in.take();
          uint8_t value = in.take();
          if (type == kXaFieldAttribute) {
            attribute = value;
          } else {
            applyAttributePair(ext, type, value);
          }
        }
        Cell& c = s_.cell(address_);
        c.setAttribute(attribute);
        c.ext = ext;
        address_ = s_.next(address_);
        r_.screenChanged = true;
        return true;
      }
      case kSetBufferAddress: {
        std::optional<uint16_t> a = takeAddress(in, "SBA");
        if (!a) return false;
        address_ = *a;
        return true;
      }
      case kSetAttribute: {
        if (in.left() < 2) return fail(Verdict::Truncated, "SA cut off by the end of the record");
        uint8_t type = in.take();
        uint8_t value = in.take();
        if (type == kXaAll) {
          characterAttributes_ = {};
        } else {
          applyAttributePair(characterAttributes_, type, value);
        }
        return true;
      }
      case kModifyField: {
        if (in.atEnd()) return fail(Verdict::Truncated, "MF cut off by the end of the record");
        uint8_t n = in.take();
        if (in.left() < static_cast<size_t>(n) * 2) {
          return fail(Verdict::Truncated, "MF pairs cut off by the end of the record");
        }
        Cell& c = s_.cell(address_);
        for (uint8_t i = 0; i < n; ++i) {
          uint8_t type = in.take();
          uint8_t value = in.take();
          if (!c.isAttribute) continue;
          if (type == kXaFieldAttribute) {
            c.setAttribute(value);
          } else {
            applyAttributePair(c.ext, type, value);
          }
        }
        if (c.isAttribute) {
          address_ = s_.next(address_);
          r_.screenChanged = true;
        }
        return true;
      }
      case kInsertCursor:
        s_.setCursor(address_);
        r_.screenChanged = true;
        return true;
      case kProgramTab:
        programTab(wasData);
        return true;
      case kRepeatToAddress: {
        std::optional<uint16_t> stop = takeAddress(in, "RA");
        if (!stop) return false;
        if (in.atEnd())
          return fail(Verdict::Truncated, "RA character cut off by the end of the record");
        uint8_t ch = in.take();
        bool alternate = false;
        if (ch == kGraphicEscape) {
          if (in.atEnd()) return fail(Verdict::Truncated, "RA GE cut off by the end of the record");
          ch = in.take();
          alternate = true;
        }
        do {
          putChar(ch, alternate);
        } while (address_ != *stop);
        return true;
      }
      case kEraseUnprotectedToAddress: {
        std::optional<uint16_t> stop = takeAddress(in, "EUA");
        if (!stop) return false;
        std::vector<bool> input = s_.inputMap();
        do {
          if (input[address_]) {
            Cell& c = s_.cell(address_);
            c.setChar(0);
            c.ext = {};
          }
          address_ = s_.next(address_);
        } while (address_ != *stop);
        r_.screenChanged = true;
        return true;
      }
      case kGraphicEscape:
        if (in.atEnd()) return fail(Verdict::Truncated, "GE cut off by the end of the record");
        putChar(in.take(), true);
        lastWasData_ = true;
        return true;
      default:
        putChar(b, false);
        lastWasData_ = true;
        return true;
    }
  }

  // PT: on an unprotected attribute just step past it; else go to the first position of the
  // next unprotected field, or stop at address 0 when the search would wrap. After data, the
  // rest of the current field is nulled first.
  void programTab(bool afterData) {
    if (afterData) {
      while (!s_.cell(address_).isAttribute) {
        s_.cell(address_).setChar(0);
        s_.cell(address_).ext = {};
        r_.screenChanged = true;
        address_ = s_.next(address_);
        if (address_ == 0) return;
      }
    }
    const Cell& here = s_.cell(address_);
    if (here.isAttribute && !(here.value & kAttrProtected)) {
      address_ = s_.next(address_);
      return;
    }
    for (uint32_t a = address_; a < s_.size(); ++a) {
      const Cell& c = s_.cell(static_cast<uint16_t>(a));
      if (c.isAttribute && !(c.value & kAttrProtected)) {
        address_ = static_cast<uint16_t>((a + 1) % s_.size());
        return;
      }
    }
    address_ = 0;
  }

  Screen& s_;
  OutboundResult& r_;
  uint16_t address_ = 0;
  ExtendedAttributes characterAttributes_;
  bool lastWasData_ = false;
};

void eraseAllUnprotected(Terminal& t, OutboundResult& r) {
  Screen& s = t.screen;
  r.restoreKeyboard = true;
  r.screenChanged = true;
  s.eraseUnprotected();
  s.setCursor(0);
  for (const Field& f : s.fields()) {
    if (!f.isProtected() && f.length > 0) {
      s.setCursor(f.firstData(s.size()));
      break;
    }
  }
}

void eraseTo(Terminal& t, bool alternate, OutboundResult& r) {
  if (alternate) {
    t.screen.clear(t.alternateRows, t.alternateCols);
  } else {
    t.screen.clear(t.defaultRows, t.defaultCols);
  }
  r.screenChanged = true;
}

// W, EW, EWA and EAU, from the record or from an Outbound 3270DS structured field.
void applyWriteCommand(uint8_t command, Cursor& in, Terminal& t, OutboundResult& r) {
  switch (command) {
    case kWrite:
    case kWriteLocal: {
      WriteInterpreter w(t, r);
      w.run(in, t.screen.cursor());
      return;
    }
    case kEraseWrite:
    case kEraseWriteLocal:
    case kEraseWriteAlternate:
    case kEraseWriteAlternateLocal: {
      bool alternate = command == kEraseWriteAlternate || command == kEraseWriteAlternateLocal;
      eraseTo(t, alternate, r);
      if (!in.atEnd() && (in.peek() & kWccReset)) {
        t.replyMode = ReplyMode::Field;
        t.characterReplyTypes.clear();
      }
      WriteInterpreter w(t, r);
      w.run(in, 0);
      return;
    }
    case kEraseAllUnprotected:
    case kEraseAllUnprotectedLocal:
      eraseAllUnprotected(t, r);
      return;
    default:
      r.verdict = Verdict::BadCommand;
      r.problem = "unknown write command in structured field";
  }
}

void readPartition(std::span<const uint8_t> body, Terminal& t, OutboundResult& r) {
  if (body.size() < 2) {
    r.verdict = Verdict::BadCommand;
    r.problem = "Read Partition too short";
    return;
  }
  uint8_t pid = body[0];
  uint8_t type = body[1];
  if (type == kRpQuery || type == kRpQueryList) {
    if (pid != 0xFF) {
      r.verdict = Verdict::BadCommand;
      r.problem = "Read Partition query for a partition other than FF";
      return;
    }
    if (type == kRpQuery) {
      r.reply = queryReplies(t);
    } else {
      uint8_t requestType = body.size() > 2 ? body[2] : 0x80;
      r.reply =
          queryListReplies(t, requestType, body.size() > 3 ? body.subspan(3) : body.subspan(0, 0));
    }
    r.queryReplied = true;
    return;
  }
  switch (type) {
    case kReadBuffer:
      r.reply = readBuffer(t, kAidReadPartition);
      return;
    case kReadModified:
      r.reply = readModified(t, kAidReadPartition, false);
      return;
    case kReadModifiedAll:
      r.reply = readModified(t, kAidReadPartition, true);
      return;
    default:
      r.verdict = Verdict::BadCommand;
      r.problem = "unknown Read Partition type";
  }
}

void applyStructuredFields(std::span<const uint8_t> record, Terminal& t, OutboundResult& r) {
  size_t offset = 1;  // after the WSF command byte
  while (offset < record.size()) {
    if (record.size() - offset < 3) {
      r.verdict = Verdict::Truncated;
      r.problem = "structured field header cut off";
      return;
    }
    size_t length = (static_cast<size_t>(record[offset]) << 8) | record[offset + 1];
    if (length == 0) length = record.size() - offset;
    if (length < 3 || offset + length > record.size()) {
      r.verdict = Verdict::Truncated;
      r.problem = "structured field length " + std::to_string(length) + " past the record";
      return;
    }
    uint8_t id = record[offset + 2];
    std::span<const uint8_t> body = record.subspan(offset + 3, length - 3);
    switch (id) {
      case kSfReadPartition:
        readPartition(body, t, r);
        break;
      case kSfEraseReset: {
        bool alternate = !body.empty() && (body[0] & 0x80);
        eraseTo(t, alternate, r);
        t.replyMode = ReplyMode::Field;
        t.characterReplyTypes.clear();
        break;
      }
      case kSfSetReplyMode:
        if (body.size() < 2 || body[1] > 2) {
          r.verdict = Verdict::BadCommand;
          r.problem = "bad Set Reply Mode";
          return;
        }
        t.replyMode = static_cast<ReplyMode>(body[1]);
        t.characterReplyTypes.assign(body.begin() + 2, body.end());
        break;
      case dft::kFieldId:
        r.fileTransferFields.emplace_back(record.begin() + ptrdiff_t(offset),
                                          record.begin() + ptrdiff_t(offset + length));
        break;
      case kSfOutbound3270: {
        if (body.size() < 2) {
          r.verdict = Verdict::BadCommand;
          r.problem = "Outbound 3270DS too short";
          return;
        }
        Cursor inner(body.subspan(2));
        applyWriteCommand(body[1], inner, t, r);
        break;
      }
      default:
        r.verdict = Verdict::BadCommand;
        r.problem = "structured field " + std::to_string(id) + " not supported";
        return;
    }
    if (r.verdict != Verdict::Ok) return;
    offset += length;
  }
}

}  // namespace

OutboundResult applySscpLuText(std::span<const uint8_t> data, Terminal& t, uint16_t& inputStart) {
  OutboundResult r;
  Screen& s = t.screen;
  uint16_t address = s.cursor();
  bool cursorSet = false;
  for (size_t i = 0; i < data.size(); ++i) {
    uint8_t b = data[i];
    if (b == kSetBufferAddress) {
      if (i + 2 >= data.size()) {
        r.verdict = Verdict::Truncated;
        r.problem = "SBA cut off by the end of the record";
        break;
      }
      uint16_t a = decodeAddress(data[i + 1], data[i + 2]);
      i += 2;
      if (a >= s.size()) {
        r.verdict = Verdict::BadAddress;
        r.problem = "SBA address " + std::to_string(a) + " past the end of the buffer";
        break;
      }
      address = a;
    } else if (b == kInsertCursor) {
      s.setCursor(address);
      cursorSet = true;
    } else if (b == 0x15) {  // NL
      address = static_cast<uint16_t>(((address / s.cols() + 1) % s.rows()) * s.cols());
    } else {
      s.cell(address).setChar(b);
      s.cell(address).ext = {};
      address = s.next(address);
    }
    r.screenChanged = true;
  }
  if (!cursorSet) s.setCursor(address);
  inputStart = s.cursor();
  r.restoreKeyboard = true;
  t.aid = kAidNone;
  return r;
}

OutboundResult applyOutbound(std::span<const uint8_t> record, Terminal& t) {
  OutboundResult r;
  if (record.empty()) return r;
  Cursor in(record.subspan(1));
  uint8_t command = record[0];
  switch (command) {
    case kWrite:
    case kWriteLocal:
    case kEraseWrite:
    case kEraseWriteLocal:
    case kEraseWriteAlternate:
    case kEraseWriteAlternateLocal:
    case kEraseAllUnprotected:
    case kEraseAllUnprotectedLocal:
      applyWriteCommand(command, in, t, r);
      break;
    case kWriteStructuredField:
    case kWriteStructuredFieldLocal:
      applyStructuredFields(record, t, r);
      break;
    case kReadBuffer:
    case kReadBufferLocal:
      r.reply = readBuffer(t, t.aid);
      break;
    case kReadModified:
    case kReadModifiedLocal:
      r.reply = readModified(t, t.aid, false);
      break;
    case kReadModifiedAll:
    case kReadModifiedAllLocal:
      r.reply = readModified(t, t.aid, true);
      break;
    case kNoOpLocal:
      break;
    default:
      r.verdict = Verdict::BadCommand;
      r.problem = "unknown command";
  }
  if (r.restoreKeyboard) t.aid = kAidNone;
  return r;
}

}  // namespace tn3270
