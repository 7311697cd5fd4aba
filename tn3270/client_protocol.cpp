#include "tn3270/client_protocol.h"

#include "tn3270/bind_image.h"
#include "tn3270/inbound.h"
#include "tn3270/keyboard.h"
#include "tn3270/outbound.h"
#include "tn3270/snapshot.h"
#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"
#include "tn3270/tn3270e_codes.h"
#include "tn3270/trace_decode.h"
#include "tn3270/trace_telnet.h"

namespace tn3270 {

using namespace telnet;
using namespace tn3270e;

namespace {

NegotiatorConfig negotiatorConfig(const SessionOptions& o, bool tls) {
  return NegotiatorConfig{o.model.terminalType(), o.model.tn3270eDeviceType(), o.lu, o.startTls,
                          tls};
}

}  // namespace

struct ClientProtocol::Applied {
  Verdict verdict;
  bool replied;
};

ClientProtocol::ClientProtocol(const SessionOptions& options)
    : options_(options), negotiator_(negotiatorConfig(options, false)) {
  terminal_.alternateRows = options.model.alternateRows();
  terminal_.alternateCols = options.model.alternateCols();
  terminal_.color = options.model.color;
  terminal_.codePage = options.codePage;
  parser_.setRecordMode(false);
}

void ClientProtocol::setLock(Lock lock) {
  if (oia_.lock == lock) return;
  oia_.lock = lock;
  if (lock != Lock::OperatorError) oia_.error = OperatorError::None;
  ++oiaUpdates_;
}

void ClientProtocol::connected(bool tls) {
  negotiator_ = Negotiator(negotiatorConfig(options_, tls));
  oia_.connection = ConnectionState::Negotiating;
  oia_.tls = tls;
  oia_.disconnectReason.clear();
  setLock(Lock::SystemWait);
  ++oiaUpdates_;
  if (trace_) trace_->note(tls ? "connected (TLS)" : "connected");
}

void ClientProtocol::tlsStarted() {
  negotiator_ = Negotiator(negotiatorConfig(options_, true));
  parser_ = Parser();
  parser_.setRecordMode(false);
  mode_ = NegotiatedMode::Negotiating;
  oia_.tls = true;
  ++oiaUpdates_;
  if (trace_) trace_->note("TLS started (START_TLS); negotiation starts again");
}

void ClientProtocol::disconnected(const std::string& reason) {
  if (oia_.connection == ConnectionState::Disconnected) return;
  oia_.connection = ConnectionState::Disconnected;
  oia_.disconnectReason = reason;
  oia_.insertMode = false;
  setLock(Lock::NotConnected);
  ++oiaUpdates_;
  if (trace_) trace_->note("disconnected: " + reason);
}

void ClientProtocol::traceTelnetOut(std::span<const uint8_t> bytes) {
  if (!trace_ || bytes.empty()) return;
  Parser p;
  std::vector<Event> events;
  p.feed(bytes, events);
  for (const Event& e : events) trace_->toHost(describeTelnetEvent(e));
}

void ClientProtocol::updateMode() {
  NegotiatedMode m = negotiator_.mode();
  ConnectionState state = oia_.connection;
  switch (m) {
    case NegotiatedMode::Negotiating:
      state = sawText_ ? ConnectionState::Nvt : ConnectionState::Negotiating;
      break;
    case NegotiatedMode::Tn3270:
      state = ConnectionState::Tn3270;
      break;
    case NegotiatedMode::Tn3270e:
      if (negotiator_.functionAgreed(kFunctionBindImage) && !bound_) {
        state = sscp_ ? ConnectionState::Tn3270eSscpLu : ConnectionState::Tn3270eUnbound;
      } else {
        state = sscp_ ? ConnectionState::Tn3270eSscpLu : ConnectionState::Tn3270eLuLu;
      }
      break;
  }
  if (m != mode_) {
    mode_ = m;
    parser_.setRecordMode(m != NegotiatedMode::Negotiating);
    oia_.deviceType = negotiator_.deviceType();
    oia_.luName = negotiator_.luName();
    if (trace_) {
      trace_->note(m == NegotiatedMode::Tn3270e
                       ? "TN3270E mode, device " + oia_.deviceType + " LU " + oia_.luName
                   : m == NegotiatedMode::Tn3270 ? "TN3270 mode, terminal " + oia_.deviceType
                                                 : std::string("3270 mode ended"));
    }
    ++oiaUpdates_;
  }
  if (state != oia_.connection && oia_.connection != ConnectionState::Disconnected) {
    oia_.connection = state;
    ++oiaUpdates_;
  }
}

void ClientProtocol::receive(std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
  if (oia_.connection == ConnectionState::Disconnected) return;
  while (!bytes.empty() && !tlsDue() && failure().empty()) {
    size_t used = parser_.feedUntilNegotiation(bytes, events_);
    bytes = bytes.subspan(used);
    for (const Event& e : events_) handle(e, out);
    events_.clear();
    updateMode();
  }
  if (trace_ && tlsDue() && !bytes.empty())
    trace_->fromHost(std::to_string(bytes.size()) + " bytes after START_TLS FOLLOWS, ignored");
}

void ClientProtocol::handle(const Event& e, std::vector<uint8_t>& out) {
  if (trace_ && e.kind != Event::Kind::Record) trace_->fromHost(describeTelnetEvent(e));
  size_t mark = out.size();
  switch (e.kind) {
    case Event::Kind::Negotiation:
      negotiator_.onNegotiation(e.command, e.option, out);
      break;
    case Event::Kind::Subnegotiation:
      negotiator_.onSubnegotiation(e.option, e.data, out);
      if (trace_ && !negotiator_.rejection().empty() && out.size() > mark) {
        trace_->note(negotiator_.rejection() + "; falling back to TN3270");
      }
      break;
    case Event::Kind::Text:
      if (mode_ == NegotiatedMode::Negotiating) sawText_ = true;
      break;
    case Event::Kind::Record:
      onRecord(e.data, out);
      return;
    case Event::Kind::Command:
    case Event::Kind::Oversize:
      break;
  }
  traceTelnetOut(std::span(out).subspan(mark));
}

void ClientProtocol::onRecord(std::span<const uint8_t> record, std::vector<uint8_t>& out) {
  if (mode_ == NegotiatedMode::Tn3270e) {
    onTn3270eRecord(record, out);
  } else if (mode_ == NegotiatedMode::Tn3270) {
    applyHostData(record, out);
  } else if (trace_) {
    trace_->fromHost("record before 3270 mode, ignored: " + hexBytes(record));
  }
}

ClientProtocol::Applied ClientProtocol::applyHostData(std::span<const uint8_t> data,
                                                      std::vector<uint8_t>& out) {
  std::optional<OutboundTrace> words;
  if (trace_) words.emplace(*terminal_.codePage);
  OutboundResult r = applyOutbound(data, terminal_, words ? &*words : nullptr);
  if (trace_) trace_->fromHost(words->text());
  if (trace_ && r.verdict != Verdict::Ok) trace_->note("data stream error: " + r.problem);
  if (r.screenChanged) ++screenUpdates_;
  if (r.restoreKeyboard && oia_.isBusy()) setLock(Lock::None);
  // A Read Modified while an upload record may not have reached the host asks for it again.
  bool readModified =
      !data.empty() && (data[0] == ds::kReadModified || data[0] == ds::kReadModifiedLocal);
  if (readModified && transfer_ && !transfer_->pendingReply().empty())
    r.reply = transfer_->pendingReply();
  bool replied = !r.reply.empty();
  if (replied) sendRecord(r.reply, out);
  for (const std::vector<uint8_t>& field : r.fileTransferFields) {
    if (!transfer_) {
      if (trace_) trace_->note("file-transfer field with no transfer running, ignored");
      continue;
    }
    std::vector<uint8_t> answer = transfer_->handle(field);
    if (!answer.empty()) {
      sendRecord(answer, out);
      replied = true;
    }
  }
  // After its query replies a terminal waits for the host's next restore.
  if (r.queryReplied && oia_.lock == Lock::None) setLock(Lock::SystemWait);
  return Applied{r.verdict, replied};
}

void ClientProtocol::onTn3270eRecord(std::span<const uint8_t> record, std::vector<uint8_t>& out) {
  if (record.size() < kHeaderSize) {
    if (trace_) trace_->fromHost("TN3270E record without a full header: " + hexBytes(record));
    return;
  }
  uint8_t type = record[0];
  uint8_t responseFlag = record[2];
  uint16_t seq = static_cast<uint16_t>((record[3] << 8) | record[4]);
  std::span<const uint8_t> data = record.subspan(kHeaderSize);
  switch (type) {
    case kType3270Data: {
      if (sscp_) {
        sscp_ = false;
        updateMode();
      }
      Applied a = applyHostData(data, out);
      if (!negotiator_.functionAgreed(kFunctionResponses)) break;
      if (a.verdict != Verdict::Ok &&
          (responseFlag == kErrorResponse || responseFlag == kAlwaysResponse)) {
        sendResponse(seq, false,
                     a.verdict == Verdict::BadCommand ? kCommandReject : kOperationCheck, out);
      } else if (a.verdict == Verdict::Ok && responseFlag == kAlwaysResponse && !a.replied) {
        sendResponse(seq, true, kDeviceEnd, out);
      }
      break;
    }
    case kTypeBindImage: {
      if (trace_) trace_->fromHost("BIND-IMAGE " + hexBytes(data));
      std::optional<BindSizes> sizes =
          bindSizes(data, options_.model.alternateRows(), options_.model.alternateCols());
      if (sizes) {
        terminal_.defaultRows = sizes->defaultRows;
        terminal_.defaultCols = sizes->defaultCols;
        terminal_.alternateRows = sizes->alternateRows;
        terminal_.alternateCols = sizes->alternateCols;
      } else if (trace_) {
        trace_->note("BIND names no usable screen size; the model's sizes stay");
      }
      bound_ = true;
      sscp_ = false;
      updateMode();
      break;
    }
    case kTypeUnbind:
      if (trace_) trace_->fromHost("UNBIND " + hexBytes(data));
      bound_ = false;
      // The BIND's sizes end with the session; the model's own apply again.
      terminal_.defaultRows = 24;
      terminal_.defaultCols = 80;
      terminal_.alternateRows = options_.model.alternateRows();
      terminal_.alternateCols = options_.model.alternateCols();
      terminal_.screen.clear(terminal_.defaultRows, terminal_.defaultCols);
      ++screenUpdates_;
      setLock(Lock::SystemWait);
      updateMode();
      break;
    case kTypeSscpLuData: {
      if (!sscp_) {
        sscp_ = true;
        updateMode();
      }
      if (trace_) trace_->fromHost("SSCP-LU-DATA " + std::to_string(data.size()) + " bytes");
      OutboundResult r = applySscpLuText(data, terminal_, sscpInputStart_);
      if (trace_ && r.verdict != Verdict::Ok) trace_->note("data stream error: " + r.problem);
      if (r.screenChanged) ++screenUpdates_;
      if (oia_.isBusy()) setLock(Lock::None);
      break;
    }
    case kTypeNvtData:
    case kTypeScsData:
    case kTypeResponse:
    case kTypeRequest:
    default:
      if (trace_)
        trace_->fromHost("TN3270E data type " + std::to_string(type) + " ignored, " +
                         std::to_string(data.size()) + " bytes");
      break;
  }
}

void ClientProtocol::sendRecord(std::span<const uint8_t> payload, std::vector<uint8_t>& out,
                                uint8_t dataType) {
  if (trace_) {
    trace_->toHost(dataType == kTypeSscpLuData
                       ? "SSCP-LU-DATA " + std::to_string(payload.size()) + " bytes"
                       : decodeInbound(payload, terminal_.screen, *terminal_.codePage));
  }
  if (mode_ == NegotiatedMode::Tn3270e) {
    uint8_t header[kHeaderSize] = {dataType, 0, 0, static_cast<uint8_t>(sendSequence_ >> 8),
                                   static_cast<uint8_t>(sendSequence_)};
    ++sendSequence_;
    appendEscaped(out, header);
  }
  appendRecord(out, payload);
}

void ClientProtocol::sendResponse(uint16_t seq, bool positive, uint8_t code,
                                  std::vector<uint8_t>& out) {
  uint8_t r[6] = {kTypeResponse,
                  0,
                  positive ? kPositiveResponse : kNegativeResponse,
                  static_cast<uint8_t>(seq >> 8),
                  static_cast<uint8_t>(seq),
                  code};
  if (trace_) {
    trace_->toHost(std::string(positive ? "positive" : "negative") + " response to seq " +
                   std::to_string(seq) + ", code " + std::to_string(code));
  }
  appendRecord(out, r);
}

InputStatus ClientProtocol::gate(bool allowBusy) const {
  if (oia_.lock == Lock::NotConnected) return InputStatus::NotConnected;
  if (!allowBusy && oia_.isBusy()) return InputStatus::Busy;
  return InputStatus::Ok;
}

InputStatus ClientProtocol::type(std::string_view text) {
  for (char c : text) {
    KeyOutcome k = typeChar(terminal_, oia_, static_cast<uint8_t>(c));
    if (k.status != InputStatus::Ok) return k.status;
  }
  return InputStatus::Ok;
}

// On an SSCP-LU screen only Enter talks to the host (the typed text, bare); Clear clears the
// screen locally; the other AID keys have no function there.
InputStatus ClientProtocol::pressOnSscpLu(Key key, std::vector<uint8_t>& out) {
  if (oia_.lock == Lock::OperatorError) return InputStatus::Inhibited;
  if (oia_.isBusy()) return InputStatus::Busy;
  if (key == Key::Enter) {
    sendRecord(readSscpLu(terminal_, sscpInputStart_), out, kTypeSscpLuData);
    oia_.lock = Lock::TerminalWait;
    return InputStatus::Ok;
  }
  if (key == Key::Clear) {
    terminal_.screen.clear(terminal_.defaultRows, terminal_.defaultCols);
    sscpInputStart_ = 0;
    return InputStatus::Ok;
  }
  oia_.lock = Lock::OperatorError;
  oia_.error = OperatorError::MinusFunction;
  return InputStatus::Inhibited;
}

InputStatus ClientProtocol::press(Key key, std::vector<uint8_t>& out) {
  if (sscp_ && mode_ == NegotiatedMode::Tn3270e && aidOf(key) && oia_.lock != Lock::NotConnected) {
    return pressOnSscpLu(key, out);
  }
  KeyOutcome k = pressKey(terminal_, oia_, key);
  if (trace_ && k.status == InputStatus::Ok && aidOf(key))
    trace_->note(std::string("key ") + keyName(key));
  if (!k.inbound.empty()) sendRecord(k.inbound, out);
  if (k.signal == Signal::Attn) {
    if (mode_ == NegotiatedMode::Tn3270e) {
      if (negotiator_.functionAgreed(kFunctionBindImage) && !bound_) {
        oia_.lock = Lock::OperatorError;
        oia_.error = OperatorError::MinusFunction;
        return InputStatus::Inhibited;
      }
      appendCommand(out, kIp);
    } else if (mode_ == NegotiatedMode::Tn3270) {
      appendCommand(out, kBreak);
    } else {
      return InputStatus::Busy;
    }
    if (trace_) trace_->toHost(mode_ == NegotiatedMode::Tn3270e ? "IP (Attn)" : "BREAK (Attn)");
  } else if (k.signal == Signal::SysReq) {
    if (mode_ == NegotiatedMode::Tn3270e) {
      if (!negotiator_.functionAgreed(kFunctionSysReq)) {
        oia_.lock = Lock::OperatorError;
        oia_.error = OperatorError::MinusFunction;
        return InputStatus::Inhibited;
      }
      appendCommand(out, kAo);
      if (trace_) trace_->toHost("AO (SysReq)");
    } else if (mode_ == NegotiatedMode::Tn3270) {
      // Classic TN3270: a test-request read, the header then the modified fields.
      std::vector<uint8_t> fields = readModified(terminal_, ds::kAidNone, true);
      std::vector<uint8_t> rec{0x01, 0x6C, 0x61, 0x02};
      rec.insert(rec.end(), fields.begin() + 3, fields.end());
      if (trace_) trace_->toHost("test request read (SysReq)");
      appendRecord(out, rec);
      oia_.lock = Lock::TerminalWait;
    } else {
      return InputStatus::Busy;
    }
  }
  return k.status;
}

InputStatus ClientProtocol::moveCursor(uint16_t address) {
  if (InputStatus g = gate(true); g != InputStatus::Ok) return g;
  if (address >= terminal_.screen.size()) return InputStatus::InvalidPosition;
  terminal_.screen.setCursor(address);
  return InputStatus::Ok;
}

InputStatus ClientProtocol::putText(uint16_t address, std::string_view text) {
  if (InputStatus g = gate(false); g != InputStatus::Ok) return g;
  Screen& s = terminal_.screen;
  if (address >= s.size()) return InputStatus::InvalidPosition;
  if (oia_.isInhibited()) return InputStatus::Inhibited;
  size_t n = std::min<size_t>(text.size(), s.size() - address);
  std::vector<bool> input = s.inputMap();
  for (size_t i = 0; i < n; ++i) {
    if (!input[address + i]) return InputStatus::Inhibited;
  }
  for (size_t i = 0; i < n; ++i) {
    uint16_t a = static_cast<uint16_t>(address + i);
    s.cell(a).setChar(terminal_.codePage->host(static_cast<uint8_t>(text[i])));
    s.cell(a).ext = {};
    s.setModified(a, true);
  }
  return n < text.size() ? InputStatus::Truncated : InputStatus::Ok;
}

InputStatus ClientProtocol::putField(uint16_t address, std::string_view text) {
  if (InputStatus g = gate(false); g != InputStatus::Ok) return g;
  Screen& s = terminal_.screen;
  if (address >= s.size()) return InputStatus::InvalidPosition;
  if (oia_.isInhibited()) return InputStatus::Inhibited;
  std::optional<Field> f = s.fieldAt(address);
  if (!f) return InputStatus::Unformatted;
  if (f->isProtected()) return InputStatus::Inhibited;
  size_t n = std::min<size_t>(text.size(), f->length);
  uint16_t a = f->firstData(s.size());
  for (size_t i = 0; i < n; ++i, a = s.next(a)) {
    s.cell(a).setChar(terminal_.codePage->host(static_cast<uint8_t>(text[i])));
    s.cell(a).ext = {};
  }
  if (n > 0) s.setModified(f->firstData(s.size()), true);
  return n < text.size() ? InputStatus::Truncated : InputStatus::Ok;
}

void ClientProtocol::fillSnapshot(Snapshot& s) const {
  s.screen = terminal_.screen;
  s.oia = oia_;
  s.screenUpdates = screenUpdates_;
  s.oiaUpdates = oiaUpdates_;
  s.defaultRows = terminal_.defaultRows;
  s.defaultCols = terminal_.defaultCols;
  s.alternateRows = terminal_.alternateRows;
  s.alternateCols = terminal_.alternateCols;
  s.codePage = terminal_.codePage;
}

}  // namespace tn3270
