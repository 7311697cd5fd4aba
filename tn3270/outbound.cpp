#include "tn3270/outbound.h"

#include "tn3270/file_transfer_fields.h"
#include "tn3270/inbound.h"
#include "tn3270/orders.h"
#include "tn3270/query_reply.h"
#include "tn3270/trace_decode.h"

namespace tn3270 {

using namespace ds;

namespace {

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
    case kXaInputControl:
      ext.inputControl = value;
      break;
    default:
      break;  // transparency and unknown types change nothing shown
  }
}

// Applies SFE, MF and SA type-value pairs.
void applyPairs(ExtendedAttributes& ext, std::span<const uint8_t> pairs, uint8_t* attribute) {
  // The field attribute goes out through the pointer because a cell keeps it in value, not in ext.
  // It is written only when a pair names it, so the caller's starting value is the default: 0 for
  // SFE, the present attribute for MF. When a type is repeated, the last pair wins.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == kXaFieldAttribute) {
      *attribute = pairs[i + 1];
    } else {
      applyAttributePair(ext, pairs[i], pairs[i + 1]);
    }
  }
}

// One W/EW/EWA body: WCC, then orders and data.
class WriteInterpreter {
 public:
  // Made anew for each write, so the character attributes set by SA in one write do not carry over
  // to the next.
  WriteInterpreter(Terminal& t, OutboundResult& r, OutboundTrace* trace)
      : s_(t.screen), r_(r), trace_(trace) {}

  void run(std::span<const uint8_t> body, uint16_t startAddress) {
    address_ = startAddress;
    if (body.empty()) return;  // a write with no WCC changes nothing
    uint8_t wcc = body[0];
    if (trace_) trace_->wcc(wcc);
    // Runs before the orders, so attributes this same write sets with the modified bit keep it.
    if (wcc & kWccResetMdt) resetAllMdts();
    // Noted before any order runs, so a write that fails later still asks for the keyboard to be
    // restored.
    if (wcc & kWccRestore) r_.restoreKeyboard = true;
    if (wcc & kWccAlarm) r_.alarm = true;
    OrderReader in(body.subspan(1), kWriteOrders);
    Order o;
    bool lastWasData = false;
    while (in.next(o)) {
      // The trace gets the address from before the order together with the screen after it, and
      // sees a failing order as well.
      uint16_t at = address_;
      bool ok = apply(o, lastWasData);
      if (trace_) trace_->order(o, at, s_);
      if (!ok) return;
      // Only text and GE count as data for a following PT. An SBA or SA between the text and the
      // PT resets this, and the rest of the field is then not nulled.
      lastWasData = o.kind == OrderKind::Text || o.kind == OrderKind::GraphicEscape;
    }
    if (in.cutOff()) {
      if (trace_) trace_->cutOff();
      fail(Verdict::Truncated,
           std::string(orderName(*in.cutOff())) + " cut off by the end of the record");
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
      // Only a bit that was really set counts as a screen change.
      if (c.isAttribute && (c.value & kAttrModified)) {
        c.value = static_cast<uint8_t>(c.value & ~kAttrModified);
        r_.screenChanged = true;
      }
    }
  }

  // On a 1920-cell screen 1919 passes and 1920 fails. RA and EUA depend on this check: their loops
  // end only when address_ equals the stop address, which an address outside the buffer would
  // never meet.
  bool addressOk(const Order& o) {
    if (o.address < s_.size()) return true;
    return fail(Verdict::BadAddress, std::string(orderName(o.kind)) + " address " +
                                         std::to_string(o.address) + " past the end of a " +
                                         std::to_string(s_.size()) + "-cell buffer");
  }

  void putChar(uint8_t ebcdic, bool alternate) {
    Cell& c = s_.cell(address_);
    c.setChar(ebcdic);
    c.ext = characterAttributes_;
    // GE overrides the character set for this one cell; characterAttributes_ keeps what SA chose.
    if (alternate) c.ext.charset = kCharsetAlternate;
    address_ = s_.next(address_);
    r_.screenChanged = true;
  }

  void putAttribute(uint8_t attribute, const ExtendedAttributes& ext) {
    Cell& c = s_.cell(address_);
    c.setAttribute(attribute);
    // Replaces whatever the cell had. Character attributes from SA do not apply to a field
    // attribute.
    c.ext = ext;
    address_ = s_.next(address_);
    r_.screenChanged = true;
  }

  bool apply(const Order& o, bool afterData) {
    switch (o.kind) {
      case OrderKind::Text:
        for (uint8_t b : o.bytes) putChar(b, false);
        return true;
      case OrderKind::GraphicEscape:
        putChar(o.value, true);
        return true;
      case OrderKind::StartField:
        putAttribute(o.value, {});
        return true;
      case OrderKind::StartFieldExtended: {
        uint8_t attribute = 0;
        ExtendedAttributes ext;
        applyPairs(ext, o.bytes, &attribute);
        putAttribute(attribute, ext);
        return true;
      }
      case OrderKind::SetBufferAddress:
        if (!addressOk(o)) return false;
        address_ = o.address;
        return true;
      case OrderKind::SetAttribute:
        // Resets all character attributes and ignores the setting. SA affects characters written
        // after it, not those already on the screen.
        if (o.value == kXaAll) {
          characterAttributes_ = {};
        } else {
          applyAttributePair(characterAttributes_, o.value, o.setting);
        }
        return true;
      case OrderKind::ModifyField: {
        // On a position that is not an attribute the pairs change nothing.
        Cell& c = s_.cell(address_);
        // The address stays put in this case, whereas a successful change steps past the
        // attribute.
        if (!c.isAttribute) return true;
        uint8_t attribute = c.value;
        applyPairs(c.ext, o.bytes, &attribute);
        c.setAttribute(attribute);
        address_ = s_.next(address_);
        r_.screenChanged = true;
        return true;
      }
      case OrderKind::InsertCursor:
        s_.setCursor(address_);
        r_.screenChanged = true;
        return true;
      case OrderKind::ProgramTab:
        programTab(afterData);
        return true;
      case OrderKind::RepeatToAddress:
        if (!addressOk(o)) return false;
        // The stop address itself is not written: from 100 to 103 the cells 100, 101 and 102 are
        // filled. The test comes after the first character, so a stop address equal to the current
        // one goes round and fills the whole buffer.
        do {
          putChar(o.value, o.alternate);
        } while (address_ != o.address);
        return true;
      case OrderKind::EraseUnprotectedToAddress: {
        if (!addressOk(o)) return false;
        // Cells flagged in the map are nulled and the others only stepped over. As with RA, a stop
        // address equal to the current one covers the whole buffer.
        std::vector<bool> input = s_.inputMap();
        do {
          if (input[address_]) {
            Cell& c = s_.cell(address_);
            c.setChar(0);
            c.ext = {};
          }
          address_ = s_.next(address_);
        } while (address_ != o.address);
        r_.screenChanged = true;
        return true;
      }
    }
    return true;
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
        // Ends the order at the wrap, so a screen without any attribute cannot keep this loop
        // running.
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
        // An attribute in the last cell has its first data position at the start of the buffer:
        // 1919 + 1 on 1920 cells gives 0.
        address_ = static_cast<uint16_t>((a + 1) % s_.size());
        return;
      }
    }
    address_ = 0;
  }

  Screen& s_;
  OutboundResult& r_;
  OutboundTrace* trace_;
  uint16_t address_ = 0;
  ExtendedAttributes characterAttributes_;
};

void eraseAllUnprotected(Terminal& t, OutboundResult& r) {
  Screen& s = t.screen;
  r.restoreKeyboard = true;
  r.screenChanged = true;
  s.eraseUnprotected();
  // Address 0 is the fallback when no unprotected field has room for data. Fields of length 0 are
  // passed over because they have no position for the cursor.
  s.setCursor(0);
  for (const Field& f : s.fields()) {
    if (!f.isProtected() && f.length > 0) {
      s.setCursor(f.firstData(s.size()));
      break;
    }
  }
}

// Clearing also sets the dimensions, so later address checks use the new size.
void eraseTo(Terminal& t, bool alternate, OutboundResult& r) {
  if (alternate) {
    t.screen.clear(t.alternateRows, t.alternateCols);
  } else {
    t.screen.clear(t.defaultRows, t.defaultCols);
  }
  r.screenChanged = true;
}

// W, EW, EWA and EAU, from the record or from an Outbound 3270DS structured field.
void applyWriteCommand(uint8_t command, std::span<const uint8_t> body, Terminal& t,
                       OutboundResult& r, OutboundTrace* trace) {
  switch (command) {
    case kWrite:
    case kWriteLocal: {
      WriteInterpreter w(t, r, trace);
      // A plain write starts at the cursor, whereas an erasing write starts at 0.
      w.run(body, t.screen.cursor());
      return;
    }
    case kEraseWrite:
    case kEraseWriteLocal:
    case kEraseWriteAlternate:
    case kEraseWriteAlternateLocal: {
      bool alternate = command == kEraseWriteAlternate || command == kEraseWriteAlternateLocal;
      // Must come before the orders so that they meet the new screen size. An empty body still
      // erases.
      eraseTo(t, alternate, r);
      // Handled here and not in run(), so this WCC bit has no effect on the reply mode in a plain
      // write.
      if (!body.empty() && (body[0] & kWccReset)) {
        t.replyMode = ReplyMode::Field;
        t.characterReplyTypes.clear();
      }
      WriteInterpreter w(t, r, trace);
      w.run(body, 0);
      return;
    }
    case kEraseAllUnprotected:
    case kEraseAllUnprotectedLocal:
      eraseAllUnprotected(t, r);
      return;
    // Reached only from an Outbound 3270DS field, because applyOutbound passes on just the
    // commands listed above.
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
      // A query list may stop after its type byte: the request type then defaults to 0x80, and the
      // list of codes is empty.
      uint8_t requestType = body.size() > 2 ? body[2] : 0x80;
      r.reply =
          queryListReplies(t, requestType, body.size() > 3 ? body.subspan(3) : body.subspan(0, 0));
    }
    // Tells the caller a query reply from the reads below, which leave the flag alone.
    r.queryReplied = true;
    return;
  }
  switch (type) {
    case kReadBuffer:
      // Reads asked for by a structured field report a fixed AID; the direct read commands in
      // applyOutbound report t.aid.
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

void applyStructuredFields(std::span<const uint8_t> record, Terminal& t, OutboundResult& r,
                           OutboundTrace* trace) {
  size_t offset = 1;  // after the WSF command byte
  while (offset < record.size()) {
    if (record.size() - offset < 3) {
      r.verdict = Verdict::Truncated;
      r.problem = "structured field header cut off";
      return;
    }
    // High byte first, and the length counts its own two bytes and the id: 00 05 leaves a body of
    // two bytes. Zero means that the field runs to the end of the record.
    size_t length = (static_cast<size_t>(record[offset]) << 8) | record[offset + 1];
    if (length == 0) length = record.size() - offset;
    // A length under 3 would make length - 3 wrap round to a huge body size, and one of 0 would
    // stop offset from advancing.
    if (length < 3 || offset + length > record.size()) {
      if (trace) trace->badStructuredFieldLength(length);
      r.verdict = Verdict::Truncated;
      r.problem = "structured field length " + std::to_string(length) + " past the record";
      return;
    }
    uint8_t id = record[offset + 2];
    std::span<const uint8_t> body = record.subspan(offset + 3, length - 3);
    if (trace) trace->structuredField(record.subspan(offset, length));
    switch (id) {
      case kSfReadPartition:
        readPartition(body, t, r);
        break;
      case kSfEraseReset: {
        // An empty body selects the default size. The reply mode is reset here without asking for
        // a WCC bit.
        bool alternate = !body.empty() && (body[0] & 0x80);
        eraseTo(t, alternate, r);
        t.replyMode = ReplyMode::Field;
        t.characterReplyTypes.clear();
        break;
      }
      case kSfSetReplyMode:
        // Two bytes are required because the types are copied from the third on; a mode above 2 is
        // refused before the cast.
        if (body.size() < 2 || body[1] > 2) {
          r.verdict = Verdict::BadCommand;
          r.problem = "bad Set Reply Mode";
          return;
        }
        t.replyMode = static_cast<ReplyMode>(body[1]);
        t.characterReplyTypes.assign(body.begin() + 2, body.end());
        break;
      case dft::kFieldId:
        // The field is copied whole, with its length bytes and id, and left to the caller to act
        // on.
        r.fileTransferFields.emplace_back(record.begin() + ptrdiff_t(offset),
                                          record.begin() + ptrdiff_t(offset + length));
        break;
      case kSfOutbound3270: {
        if (body.size() < 2) {
          r.verdict = Verdict::BadCommand;
          r.problem = "Outbound 3270DS too short";
          return;
        }
        // The nested command follows the first body byte, and its own body may be empty.
        applyWriteCommand(body[1], body.subspan(2), t, r, trace);
        break;
      }
      default:
        r.verdict = Verdict::BadCommand;
        r.problem = "structured field " + std::to_string(id) + " not supported";
        return;
    }
    // Catches failures from readPartition and nested writes: later fields are skipped, while
    // earlier ones keep their effect.
    if (r.verdict != Verdict::Ok) return;
    offset += length;
  }
}

}  // namespace

OutboundResult applyOutbound(std::span<const uint8_t> record, Terminal& t, OutboundTrace* trace) {
  OutboundResult r;
  // An empty record is no error and leaves the terminal untouched.
  if (record.empty()) return r;
  uint8_t command = record[0];
  if (trace) trace->command(command);
  switch (command) {
    case kWrite:
    case kWriteLocal:
    case kEraseWrite:
    case kEraseWriteLocal:
    case kEraseWriteAlternate:
    case kEraseWriteAlternateLocal:
    case kEraseAllUnprotected:
    case kEraseAllUnprotectedLocal:
      applyWriteCommand(command, record.subspan(1), t, r, trace);
      break;
    case kWriteStructuredField:
    case kWriteStructuredFieldLocal:
      applyStructuredFields(record, t, r, trace);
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
  // Once the keyboard is given back, a later read reports no key instead of the last one pressed.
  // This also happens when the write failed after its WCC.
  if (r.restoreKeyboard) t.aid = kAidNone;
  return r;
}

}  // namespace tn3270
