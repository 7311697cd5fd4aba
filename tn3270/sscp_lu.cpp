/*
 * Runs the plain-text dialogue of the SSCP-LU session on the terminal's screen. write() puts host
 * text at the cursor and remembers where the cursor ends up; press() hands that position to
 * readSscpLu() when Enter is pressed. press() leaves the OIA as it is and only returns the lock,
 * error and status that result.
 */
#include "tn3270/sscp_lu.h"

#include "tn3270/datastream_codes.h"
#include "tn3270/inbound.h"
#include "tn3270/orders.h"

namespace tn3270 {

using namespace ds;

OutboundResult SscpLuScreen::write(std::span<const uint8_t> data, Terminal& t) {
  OutboundResult r;
  Screen& s = t.screen;
  uint16_t address = s.cursor();
  bool cursorSet = false;
  OrderReader in(data, kSscpLuOrders);
  Order o;
  while (in.next(o)) {
    if (o.kind == OrderKind::SetBufferAddress) {
      if (o.address >= s.size()) {
        r.verdict = Verdict::BadAddress;
        r.problem = "SBA address " + std::to_string(o.address) + " past the end of the buffer";
        break;
      }
      address = o.address;
    } else if (o.kind == OrderKind::InsertCursor) {
      s.setCursor(address);
      cursorSet = true;
    } else {
      for (uint8_t b : o.bytes) {
        if (b == kNewLine) {
          // Integer division finds the row: on a 24x80 screen address 85 is in row 1 and moves to
          // 160, while the last row wraps to 0.
          address = static_cast<uint16_t>(((address / s.cols() + 1) % s.rows()) * s.cols());
        } else {
          s.cell(address).setChar(b);
          s.cell(address).ext = {};
          address = s.next(address);
        }
      }
    }
    r.screenChanged = true;
  }
  if (in.cutOff()) {
    r.verdict = Verdict::Truncated;
    r.problem = std::string(orderName(*in.cutOff())) + " cut off by the end of the record";
  }
  if (!cursorSet) s.setCursor(address);
  // Taken from the cursor rather than from address, since an insert-cursor order may have put it
  // before the end of the text.
  inputStart_ = s.cursor();
  r.restoreKeyboard = true;
  t.aid = kAidNone;
  return r;
}

SscpLuKey SscpLuScreen::press(Key key, Terminal& t, const Oia& oia) {
  SscpLuKey k;
  k.lock = oia.lock;
  k.error = oia.error;
  if (oia.lock == Lock::OperatorError) {
    k.status = InputStatus::Inhibited;
  } else if (oia.isBusy()) {
    k.status = InputStatus::Busy;
  } else if (key == Key::Enter) {
    k.send = readSscpLu(t, inputStart_);
    k.sent = true;
    k.lock = Lock::TerminalWait;
  } else if (key == Key::Clear) {
    t.screen.clear(t.defaultRows, t.defaultCols);
    // Without this a later Enter would still read from where the erased host text had ended.
    inputStart_ = 0;
  } else {
    k.status = InputStatus::Inhibited;
    k.lock = Lock::OperatorError;
    k.error = OperatorError::MinusFunction;
  }
  return k;
}

}  // namespace tn3270
