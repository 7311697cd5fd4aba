#include "tn3270/client_protocol.h"

#include "tn3270/attention.h"
#include "tn3270/dbcs_pc_encoding.h"
#include "tn3270/keyboard.h"
#include "tn3270/outbound.h"
#include "tn3270/screen_sizes.h"
#include "tn3270/snapshot.h"
#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"
#include "tn3270/tn3270e_header.h"
#include "tn3270/trace_decode.h"
#include "tn3270/trace_telnet.h"
#include "tn3270/transfer_route.h"

#include <algorithm>

namespace tn3270 {

using namespace telnet;
using namespace tn3270e;

namespace {

// Counts what a call appended to `out` and hands it to the wire tap, on every way out of the
// call.
class TapOut {
 public:
  TapOut(WireTap* tap, const std::vector<uint8_t>& out, uint64_t& sent)
      : tap_(tap), out_(out), mark_(out.size()), sent_(sent) {}
  ~TapOut() {
    sent_ += out_.size() - mark_;
    if (tap_ && out_.size() > mark_) tap_->toHost(std::span(out_).subspan(mark_));
  }

 private:
  WireTap* tap_;
  const std::vector<uint8_t>& out_;
  size_t mark_;
  uint64_t& sent_;
};

}  // namespace

// Tells onTn3270eRecord how the data fared, so that it can choose the TN3270E response. replied
// means at least one record has already gone back to the host.
struct ClientProtocol::Applied {
  Verdict verdict;
  bool replied;
};

ClientProtocol::ClientProtocol(const SessionOptions& options)
    : options_(options), lus_(luNames(options.lu)), negotiator_(negotiatorConfig(false)) {
  takeModelSizes(terminal_, options.model);
  terminal_.color = options.model.color;
  terminal_.codePage = options.codePage;
  terminal_.dftBufferSize = options.dftBufferSize;
  terminal_.numericLock = options.numericLock;
  parser_.setRecordMode(false);
}

NegotiatorConfig ClientProtocol::negotiatorConfig(bool tls) const {
  const SessionOptions& o = options_;
  return NegotiatorConfig{o.model.terminalType(),
                          o.model.tn3270eDeviceType(),
                          std::vector<std::string>(lus_.begin() + long(luStart_), lus_.end()),
                          o.tn3270e,
                          o.startTls,
                          tls};
}

// Sets a lock and counts it in oiaUpdates_. Setting the lock already held does nothing, so
// repeated host locks do not raise the counter. Leaving an operator error also clears its error
// code.
void ClientProtocol::hostLock(Lock lock) {
  if (oia_.lock == lock) return;
  oia_.lock = lock;
  if (lock != Lock::OperatorError) oia_.error = OperatorError::None;
  ++oiaUpdates_;
}

// Sets the lock that follows from the user's own key. Unlike hostLock it leaves oiaUpdates_ alone.
void ClientProtocol::ownLock(Lock lock, OperatorError error) {
  oia_.lock = lock;
  oia_.error = error;
}

void ClientProtocol::connected(bool tls) {
  negotiator_ = Negotiator(negotiatorConfig(tls));
  parser_ = Parser();
  parser_.setRecordMode(false);
  mode_ = NegotiatedMode::Negotiating;
  bound_ = false;
  sscp_ = false;
  sawText_ = false;
  sendSequence_ = 0;
  traffic_ = {};
  oia_.connection = ConnectionState::Negotiating;
  oia_.tls = tls;
  oia_.tlsAbandoned = false;
  oia_.disconnectReason.clear();
  hostLock(Lock::SystemWait);
  ++oiaUpdates_;
  if (trace_) trace_->note(tls ? "connected (TLS)" : "connected");
}

void ClientProtocol::tlsStarted() {
  negotiator_ = Negotiator(negotiatorConfig(true));
  parser_ = Parser();
  parser_.setRecordMode(false);
  mode_ = NegotiatedMode::Negotiating;
  oia_.tls = true;
  oia_.tlsAbandoned = false;
  ++oiaUpdates_;
  if (trace_) trace_->note("TLS started (START_TLS); negotiation starts again");
}

void ClientProtocol::disconnected(const std::string& reason) {
  // A second call changes nothing, so the first reason given is the one that stays.
  if (oia_.connection == ConnectionState::Disconnected) return;
  oia_.connection = ConnectionState::Disconnected;
  oia_.disconnectReason = reason;
  oia_.insertMode = false;
  hostLock(Lock::NotConnected);
  ++oiaUpdates_;
  if (trace_) trace_->note("disconnected: " + reason);
}

void ClientProtocol::keepAlive(std::vector<uint8_t>& out) {
  TapOut tapped(tap_, out, traffic_.bytesOut);
  size_t mark = out.size();
  appendCommand(out, kNop);
  if (trace_) traceTelnetToHost(*trace_, std::span(out).subspan(mark));
}

// Treats a close during negotiation, while an LU was being asked for, as a refusal of that LU.
// True means the caller should connect again for the next one; false means the close had another
// cause or the list is used up, which luFailure then describes.
bool ClientProtocol::luRefusedByClose() {
  std::string asked = negotiator_.luAsked();
  if (mode_ != NegotiatedMode::Negotiating || asked.empty()) return false;
  for (const LuRefusal& r : negotiator_.luRefusals()) refused_.push_back(r);
  // If the host had already refused this LU in words, the close is added to that entry, so one LU
  // is not listed twice.
  if (!refused_.empty() && refused_.back().name == asked) {
    refused_.back().reason += ", then closed the connection";
  } else {
    refused_.push_back({asked, "closed the connection"});
  }
  // luIndex counts from the start of the list this negotiator was given, hence the sum. With LUs
  // A, B, C and luStart_ 0, a close while B (index 1) is asked for gives 2, so C comes next.
  luStart_ += negotiator_.luIndex() + 1;
  // Asked again later, the same connection's refusals are not counted twice.
  negotiator_ = Negotiator(negotiatorConfig(oia_.tls));
  if (luStart_ >= lus_.size()) return false;
  if (trace_)
    trace_->note("the host closed the connection when asked for LU " + asked +
                 "; connecting again for LU " + lus_[luStart_]);
  return true;
}

// Empty until there are refusals and no LU is left to try, so a partly used list does not count as
// a failure.
std::string ClientProtocol::luFailure() const {
  if (refused_.empty() || luStart_ < lus_.size()) return "";
  std::string s = "none of the LUs " + options_.lu + " was given:";
  for (size_t i = 0; i < refused_.size(); ++i)
    s += (i ? "; " : " ") + refused_[i].name + ": " + refused_[i].reason;
  return s;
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
                   : m == NegotiatedMode::Tn3270
                       ? "TN3270 mode, terminal " + oia_.deviceType +
                             (oia_.luName.empty() ? "" : " LU " + oia_.luName)
                       : std::string("3270 mode ended"));
    }
    ++oiaUpdates_;
  }
  if (state != oia_.connection && oia_.connection != ConnectionState::Disconnected) {
    oia_.connection = state;
    ++oiaUpdates_;
  }
  if (negotiator_.tlsAbandoned() && !oia_.tlsAbandoned) {
    oia_.tlsAbandoned = true;
    ++oiaUpdates_;
    if (trace_) trace_->note("the host offered START_TLS and went on without it: not secure");
  }
}

void ClientProtocol::receive(std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
  if (tap_) tap_->fromHost(bytes);
  traffic_.bytesIn += bytes.size();
  TapOut tapped(tap_, out, traffic_.bytesOut);
  if (oia_.connection == ConnectionState::Disconnected) return;
  if (oia_.firstBytes.empty() && !bytes.empty())
    oia_.firstBytes.assign(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64));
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
    case Event::Kind::Subnegotiation: {
      size_t refusals = negotiator_.luRefusals().size();
      negotiator_.onSubnegotiation(e.option, e.data, out);
      if (trace_ && negotiator_.luRefusals().size() > refusals && negotiator_.rejection().empty()) {
        const LuRefusal& r = negotiator_.luRefusals().back();
        trace_->note("LU " + r.name + " refused (" + r.reason + "); asking for LU " +
                     negotiator_.luAsked());
      }
      if (trace_ && !negotiator_.rejection().empty() && out.size() > mark) {
        trace_->note(negotiator_.rejection() + "; falling back to TN3270");
      }
      break;
    }
    case Event::Kind::Text:
      negotiator_.onText();
      if (mode_ == NegotiatedMode::Negotiating) sawText_ = true;
      break;
    case Event::Kind::Record:
      onRecord(e.data, out);
      return;
    case Event::Kind::Command:
    case Event::Kind::Oversize:
      break;
  }
  if (trace_) traceTelnetToHost(*trace_, std::span(out).subspan(mark));
}

void ClientProtocol::onRecord(std::span<const uint8_t> record, std::vector<uint8_t>& out) {
  ++traffic_.recordsIn;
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
  if (r.alarm) ++alarms_;
  if (r.restoreKeyboard && oia_.isBusy()) hostLock(Lock::None);
  TransferRoute route = routeTransfer(transfer_, data, r);
  if (route.replaceReply) r.reply = std::move(route.reply);
  // An answer the transfer holds comes later: the write is answered all the same.
  bool replied = !r.reply.empty() || route.held;
  if (!r.reply.empty()) sendRecord(r.reply, out);
  for (size_t i = 0; i < route.dropped && trace_; ++i)
    trace_->note("file-transfer field with no transfer running, ignored");
  for (const std::vector<uint8_t>& answer : route.answers) {
    sendRecord(answer, out);
    replied = true;
  }
  // After its query replies a terminal waits for the host's next restore.
  if (r.queryReplied && oia_.lock == Lock::None) hostLock(Lock::SystemWait);
  return Applied{r.verdict, replied};
}

// Handles a record by its TN3270E data type. The header is checked first, so the subspan below
// cannot run past the end of a short record.
void ClientProtocol::onTn3270eRecord(std::span<const uint8_t> record, std::vector<uint8_t>& out) {
  std::optional<Header> header = parseHeader(record);
  if (!header) {
    if (trace_) trace_->fromHost("TN3270E record without a full header: " + hexBytes(record));
    return;
  }
  uint8_t type = header->dataType;
  uint8_t responseFlag = header->responseFlag;
  uint16_t seq = header->sequence;
  std::span<const uint8_t> data = record.subspan(kHeaderSize);
  switch (type) {
    case kType3270Data: {
      // 3270 data ends the SSCP-LU state, and the mode is refreshed before the data is applied.
      if (sscp_) {
        sscp_ = false;
        updateMode();
      }
      Applied a = applyHostData(data, out);
      if (!negotiator_.functionAgreed(kFunctionResponses)) break;
      // An error is reported under either response flag. A good record gets a positive response
      // only under kAlwaysResponse, and only if no record went back, as that record already
      // answers the host. So a good write flagged kErrorResponse sends nothing.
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
      if (!takeBindSizes(terminal_, data, options_.model) && trace_)
        trace_->note("BIND names no usable screen size; the model's sizes stay");
      // The session is bound even when the BIND's sizes were not usable; only the screen size
      // falls back.
      bound_ = true;
      sscp_ = false;
      updateMode();
      break;
    }
    case kTypeUnbind:
      if (trace_) trace_->fromHost("UNBIND " + hexBytes(data));
      bound_ = false;
      // The BIND's sizes end with the session; the model's own apply again.
      takeModelSizes(terminal_, options_.model);
      // The clear uses the default size, so it must follow takeModelSizes or the screen would keep
      // the BIND's dimensions.
      terminal_.screen.clear(terminal_.defaultRows, terminal_.defaultCols);
      ++screenUpdates_;
      hostLock(Lock::SystemWait);
      updateMode();
      break;
    case kTypeSscpLuData: {
      if (!sscp_) {
        sscp_ = true;
        updateMode();
      }
      if (trace_) trace_->fromHost("SSCP-LU-DATA " + std::to_string(data.size()) + " bytes");
      OutboundResult r = sscpScreen_.write(data, terminal_);
      if (trace_ && r.verdict != Verdict::Ok) trace_->note("data stream error: " + r.problem);
      if (r.screenChanged) ++screenUpdates_;
      // SSCP-LU data frees a busy keyboard by arriving, whatever its verdict, with no restore flag
      // consulted.
      if (oia_.isBusy()) hostLock(Lock::None);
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
    appendEscaped(out, encodeHeader({dataType, 0, 0, sendSequence_++}));
  }
  appendRecord(out, payload);
  ++traffic_.recordsOut;  // a TN3270E response counts in the bytes only
}

void ClientProtocol::sendTransferAnswer(std::span<const uint8_t> answer,
                                        std::vector<uint8_t>& out) {
  TapOut tapped(tap_, out, traffic_.bytesOut);
  sendRecord(answer, out);
}

// Echoes the host's sequence number so that it can match the response; sendSequence_ is not
// advanced.
void ClientProtocol::sendResponse(uint16_t seq, bool positive, uint8_t code,
                                  std::vector<uint8_t>& out) {
  if (trace_) {
    trace_->toHost(std::string(positive ? "positive" : "negative") + " response to seq " +
                   std::to_string(seq) + ", code " + std::to_string(code));
  }
  appendRecord(out, responseRecord(seq, positive, code));
}

// Common check for direct screen changes. allowBusy lets the cursor move while the host holds the
// keyboard, but not without a connection.
InputStatus ClientProtocol::gate(bool allowBusy) const {
  if (oia_.lock == Lock::NotConnected) return InputStatus::NotConnected;
  if (!allowBusy && oia_.isBusy()) return InputStatus::Busy;
  return InputStatus::Ok;
}

InputStatus ClientProtocol::type(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // On a double-byte page two bytes of its PC encoding make one double-byte character.
    std::optional<uint16_t> pair = pcPairAt(*terminal_.codePage, text, i);
    KeyOutcome k = pair ? typeDoubleByte(terminal_, oia_, *pair)
                        : typeChar(terminal_, oia_, static_cast<uint8_t>(text[i]));
    if (k.status != InputStatus::Ok) return k.status;
    if (pair) ++i;
  }
  return InputStatus::Ok;
}

InputStatus ClientProtocol::pressOnSscpLu(Key key, std::vector<uint8_t>& out) {
  SscpLuKey k = sscpScreen_.press(key, terminal_, oia_);
  if (k.sent) sendRecord(k.send, out, kTypeSscpLuData);
  // The lock is taken over even when nothing was sent, so a refused key can still show its error.
  ownLock(k.lock, k.error);
  return k.status;
}

InputStatus ClientProtocol::press(Key key, std::vector<uint8_t>& out) {
  TapOut tapped(tap_, out, traffic_.bytesOut);
  if (sscp_ && mode_ == NegotiatedMode::Tn3270e && aidOf(key) && oia_.lock != Lock::NotConnected) {
    return pressOnSscpLu(key, out);
  }
  KeyOutcome k = pressKey(terminal_, oia_, key);
  if (trace_ && k.status == InputStatus::Ok && aidOf(key))
    trace_->note(std::string("key ") + keyName(key));
  if (!k.inbound.empty()) sendRecord(k.inbound, out);
  if (k.signal != Signal::None) {
    AttentionContext context{mode_, negotiator_.functionAgreed(kFunctionBindImage) && !bound_,
                             negotiator_.functionAgreed(kFunctionSysReq)};
    Attention a = attention(k.signal, context, terminal_);
    if (a.status == InputStatus::Inhibited)
      ownLock(Lock::OperatorError, OperatorError::MinusFunction);
    if (a.status != InputStatus::Ok) return a.status;
    out.insert(out.end(), a.bytes.begin(), a.bytes.end());
    if (trace_) trace_->toHost(a.trace);
    if (a.waitForHost) ownLock(Lock::TerminalWait);
  }
  return k.status;
}

InputStatus ClientProtocol::moveCursor(uint16_t address) {
  if (InputStatus g = gate(true); g != InputStatus::Ok) return g;
  if (address >= terminal_.screen.size()) return InputStatus::InvalidPosition;
  terminal_.screen.setCursor(address);
  return InputStatus::Ok;
}

std::vector<uint8_t> ClientProtocol::hostBytes(std::string_view text) const {
  std::vector<uint8_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    std::optional<uint16_t> pair = pcPairAt(*terminal_.codePage, text, i);
    if (pair) {
      out.push_back(static_cast<uint8_t>(*pair >> 8));
      out.push_back(static_cast<uint8_t>(*pair));
      ++i;
    } else {
      out.push_back(terminal_.codePage->host(static_cast<uint8_t>(text[i])));
    }
  }
  return out;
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
  std::vector<uint8_t> host = hostBytes(text.substr(0, n));
  for (size_t i = 0; i < n; ++i) {
    uint16_t a = static_cast<uint16_t>(address + i);
    s.cell(a).setChar(host[i]);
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
  std::vector<uint8_t> host = hostBytes(text.substr(0, n));
  for (size_t i = 0; i < n; ++i, a = s.next(a)) {
    s.cell(a).setChar(host[i]);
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
  s.alarms = alarms_;
  s.defaultRows = terminal_.defaultRows;
  s.defaultCols = terminal_.defaultCols;
  s.alternateRows = terminal_.alternateRows;
  s.alternateCols = terminal_.alternateCols;
  s.codePage = terminal_.codePage;
  s.dftBufferSize = terminal_.dftBufferSize;
  s.traffic = traffic_;
  for (unsigned option = 0; option < 256; ++option) {
    s.telnet.local[option] = negotiator_.optionOn(telnet::OptionSide::Local, uint8_t(option));
    s.telnet.host[option] = negotiator_.optionOn(telnet::OptionSide::Peer, uint8_t(option));
  }
  s.telnet.functions = 0;
  if (mode_ == NegotiatedMode::Tn3270e)
    for (unsigned f = 0; f < 32; ++f)
      if (negotiator_.functionAgreed(uint8_t(f))) s.telnet.functions |= 1u << f;
}

}  // namespace tn3270
