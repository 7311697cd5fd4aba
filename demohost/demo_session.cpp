#include "demohost/demo_session.h"

#include <algorithm>
#include <cstdio>

#include "demohost/bind_image.h"
#include "demohost/dbcs_text.h"
#include "demohost/ds_codes.h"
#include "demohost/inbound.h"
#include "demohost/panel_writer.h"
#include "demohost/screen_builder.h"
#include "tn3270/codepage.h"
#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"
#include "tn3270/tn3270e_header.h"

namespace demohost {
namespace {

namespace tn = tn3270::telnet;

using namespace tn3270::tn3270e;

const char* negativeReason(uint8_t code) {
  switch (code) {
    case 0x00:
      return "command reject";
    case 0x01:
      return "intervention required";
    case 0x02:
      return "operation check";
    case 0x03:
      return "component disconnected";
  }
  return "unknown reason";
}

std::string hex(uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

// The screen the host writes for a terminal: the alternate size when it differs from
// 24x80 and is one the host can address, else the default size.
Display displayFor(const TerminalType& t, const QueryInfo* q) {
  Display d;
  d.extended = t.extended;
  uint16_t rows = t.alternateRows;
  uint16_t columns = t.alternateColumns;
  if (q) {
    if (q->alternateRows && q->alternateColumns) {
      rows = q->alternateRows;
      columns = q->alternateColumns;
    } else if (q->usableRows && q->usableColumns) {
      rows = q->usableRows;
      columns = q->usableColumns;
    }
    d.colour = q->colour;
    d.highlighting = q->highlighting;
  }
  bool usable = rows >= 24 && columns >= 80 && size_t(rows) * columns <= 16383 && rows <= 255 &&
                columns <= 255;
  if (usable && (rows != 24 || columns != 80)) {
    d.rows = rows;
    d.columns = columns;
    d.alternate = true;
  }
  return d;
}

int64_t negotiationLimit(const HostConfig& config) {
  if (config.idleMs > 0) return std::min(DemoSession::kNegotiationTimeoutMs, config.idleMs);
  return DemoSession::kNegotiationTimeoutMs;
}

// "15 minutes", "1 minute", "90 seconds": whole minutes as such, else seconds rounded up.
std::string durationText(int64_t ms) {
  if (ms % 60000 == 0) {
    int64_t minutes = ms / 60000;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  }
  int64_t seconds = (ms + 999) / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

DemoSession::DemoSession(const HostConfig& config, LuPool& pool, UserDataSets& dataSets,
                         std::string peer, LogSink log, int64_t now, WallClock clock,
                         bool offerStartTls)
    : config_(config),
      dataSets_(dataSets),
      peer_(std::move(peer)),
      log_(std::move(log)),
      clock_(std::move(clock)),
      offering_(offerStartTls),
      negotiation_(pool),
      negotiationDeadline_(now + negotiationLimit(config)) {
  parser_.setRecordMode(false);
  if (offering_) {
    startTls_.begin(out_);
  } else {
    negotiation_.begin(out_);
  }
}

void DemoSession::tlsStarted() {
  offering_ = false;
  parser_ = tn::Parser();
  parser_.setRecordMode(false);
  log("TLS started (START_TLS)");
  negotiation_.begin(out_);
}

void DemoSession::log(const std::string& line) const {
  if (log_) log_(peer_ + ": " + line);
}

void DemoSession::end(const std::string& why) {
  if (phase_ == Phase::Ended) return;
  if (!why.empty()) log(why);
  phase_ = Phase::Ended;
  queue_.clear();
}

void DemoSession::endSession(const std::string& why) {
  if (negotiation_.mode() == ServerNegotiation::Mode::Tn3270e && negotiation_.functions().bindImage)
    sendRecord(kTypeUnbind, unbindNormal());
  end(why);
}

int64_t DemoSession::idleDeadline() const {
  return phase_ == Phase::Running && config_.idleMs > 0 ? lastInput_ + config_.idleMs : -1;
}

int64_t DemoSession::deadline() const {
  if (holding_) return heldUntil_;
  if (phase_ == Phase::Negotiating) return negotiationDeadline_;
  if (phase_ == Phase::Querying) return queryDeadline_;
  return idleDeadline();
}

void DemoSession::receive(std::span<const uint8_t> bytes, int64_t now) {
  // Until 3270 mode is up, data is NVT text that must not end up in the first record: the
  // bytes go through the tokenizer in stream mode one at a time, so that record mode starts
  // exactly after the byte that completed the negotiation.
  while (!bytes.empty() && phase_ == Phase::Negotiating && !tlsDue()) {
    receiveEvents(bytes.first(1), now);
    bytes = bytes.subspan(1);
  }
  // After both FOLLOWS only the TLS handshake may come, and only once ours has gone out.
  if (tlsDue() && !bytes.empty()) end("TLS data before the host's START_TLS FOLLOWS");
  if (!bytes.empty()) receiveEvents(bytes, now);
  pump(now);
}

void DemoSession::receiveEvents(std::span<const uint8_t> bytes, int64_t now) {
  if (phase_ == Phase::Ended) return;
  std::vector<tn::Event> events;
  parser_.feed(bytes, events);
  for (tn::Event& e : events) {
    if (phase_ == Phase::Ended) break;
    switch (e.kind) {
      case tn::Event::Kind::Record:
        if (phase_ != Phase::Negotiating) {
          queue_.push_back({false, std::move(e.data)});
          lastInput_ = now;
        }
        break;
      case tn::Event::Kind::Oversize:
        log(e.option == 0 ? "dropped a record over the size limit"
                          : "dropped a subnegotiation over the size limit");
        break;
      case tn::Event::Kind::Command:
        if (phase_ != Phase::Negotiating &&
            (e.command == tn::kIp || e.command == tn::kBreak || e.command == tn::kAo)) {
          queue_.push_back({true, {}});
          lastInput_ = now;
        }
        break;
      case tn::Event::Kind::Text:
        break;  // NVT text has no meaning to this host
      default:
        negotiationEvent(e, now);
        break;
    }
  }
}

void DemoSession::negotiationEvent(const tn::Event& e, int64_t now) {
  if (offering_) {
    startTls_.handle(e, out_);
    if (startTls_.state() != StartTlsOffer::State::Declined) return;
    offering_ = false;
    log("START_TLS declined; negotiating in the clear");
    negotiation_.begin(out_);
    if (e.option == tn::kOptStartTls) return;  // the refusal itself; anything else goes on
  }
  bool wasReady = negotiation_.state() == ServerNegotiation::State::Ready;
  negotiation_.handle(e, out_);
  const std::string& failure = negotiation_.failure();
  if (negotiation_.state() == ServerNegotiation::State::Failed) {
    end("negotiation failed: " + failure);
    return;
  }
  if (!failure.empty() && failure != loggedFailure_) log("device type rejected: " + failure);
  loggedFailure_ = failure;
  if (phase_ == Phase::Negotiating && negotiation_.state() == ServerNegotiation::State::Ready) {
    ready(now);
  } else if (wasReady && negotiation_.state() != ServerNegotiation::State::Ready) {
    end("client renegotiated a running session");
  }
}

void DemoSession::ready(int64_t now) {
  log(negotiation_.describe());
  lastInput_ = now;
  parser_.setRecordMode(true);
  const TerminalType& t = negotiation_.terminal();
  if (negotiation_.mode() == ServerNegotiation::Mode::Tn3270e && negotiation_.functions().bindImage)
    sendRecord(kTypeBindImage, bindImage(t));
  display_ = displayFor(t, nullptr);
  if (t.extended) {
    phase_ = Phase::Querying;
    queryDeadline_ = now + kQueryTimeoutMs;
    send3270(readPartitionQuery());
  } else {
    startApplication();
  }
}

void DemoSession::startApplication() {
  const TerminalType& t = negotiation_.terminal();
  display_ = displayFor(t, queried_ ? &query_ : nullptr);
  phase_ = Phase::Running;
  SessionInfo info{negotiation_.luName(), t.name, display_};
  app_ = std::make_unique<DemoApplication>(config_.logon, info, dataSets_, clock_);
  apply(app_->start());
}

void DemoSession::tick(int64_t now) {
  if (holding_ && now >= heldUntil_) {
    holding_ = false;
    out_.insert(out_.end(), held_.begin(), held_.end());
    held_.clear();
  }
  if (phase_ == Phase::Negotiating && now >= negotiationDeadline_) {
    end("negotiation failed: no answer within " + durationText(negotiationLimit(config_)));
  } else if (phase_ == Phase::Querying && now >= queryDeadline_) {
    log("no query reply; using the size of the terminal type");
    startApplication();
  } else if (idleDeadline() >= 0 && now >= idleDeadline() && queue_.empty()) {
    apply(app_->idle(durationText(config_.idleMs)));
  }
  pump(now);
}

void DemoSession::pump(int64_t now) {
  while (!holding_ && !queue_.empty() && (phase_ == Phase::Running || phase_ == Phase::Querying)) {
    Inbound in = std::move(queue_.front());
    queue_.pop_front();
    if (config_.delayMs > 0) {
      holding_ = true;
      heldUntil_ = now + config_.delayMs;
    }
    process(in, now);
    if (held_.empty()) holding_ = false;
  }
}

void DemoSession::process(const Inbound& in, int64_t) {
  if (in.attention) {
    if (phase_ == Phase::Running) send3270(writeRestore(), Response::Always);
    return;
  }
  std::span<const uint8_t> record(in.record);
  if (negotiation_.mode() == ServerNegotiation::Mode::Classic) {
    process3270(record);
    return;
  }
  std::optional<Header> header = parseHeader(record);
  if (!header) {
    log("dropped a record shorter than the TN3270E header");
    return;
  }
  if (header->dataType == kType3270Data) {
    process3270(record.subspan(kHeaderSize));
  } else if (header->dataType == kTypeResponse && header->responseFlag == kNegativeResponse) {
    uint8_t code = record.size() > kHeaderSize ? record[kHeaderSize] : 0xFF;
    log("negative response to record " + std::to_string(header->sequence) + ": " +
        negativeReason(code));
  }
}

void DemoSession::process3270(std::span<const uint8_t> data) {
  if (data.empty()) return;
  if (transfer_ && data[0] == ds::kAidStructuredField) {
    for (const std::vector<uint8_t>& r : transfer_->receive(data)) send3270(r);
    if (transfer_->finished()) {
      std::string message = transfer_->message();
      transfer_.reset();
      apply(app_->transferEnded(message));
    }
    return;
  }
  if (transfer_) {
    // The terminal went on without finishing the exchange (it gave up waiting): drop the
    // transfer, nothing of it is stored, and take the input as usual.
    log("file transfer abandoned by the terminal");
    transfer_.reset();
  }
  if (data[0] == ds::kAidStructuredField) {
    if (phase_ != Phase::Querying) return;
    query_ = parseQueryReply(data.subspan(1));
    queried_ = true;
    if (!query_.error.empty()) log("query reply: " + query_.error);
    startApplication();
    return;
  }
  if (phase_ != Phase::Running) return;
  if (awaitingBuffer_) {
    awaitingBuffer_ = false;
    auto image = parseReadBuffer(data, display_.cells());
    if (!image.ok()) log("read buffer answer: " + image.error);
    BufferSummary summary;
    summary.fields = image.value.attributes.size();
    for (const auto& [position, attribute] : image.value.attributes)
      if ((attribute & ds::kAttrProtected) == 0) ++summary.inputFields;
    apply(app_->bufferRead(summary));
    return;
  }
  auto parsed = parseReadModified(data, display_.cells());
  if (!parsed.ok()) {
    log("inbound record: " + parsed.error + " (AID " + hex(data[0]) + ")");
    send3270(writeRestore(), Response::Always);
    return;
  }
  const tn3270::CodePage& cp = *config_.logon.codePage;
  AppInput input;
  input.aid = parsed.value.aid;
  input.cursor = parsed.value.cursor;
  for (const InboundField& f : parsed.value.fields) {
    std::string text;
    if (cp.doubleByte) {
      text = mixedFromHost(f.data, cp);
    } else {
      for (uint8_t b : f.data) text.push_back(char(cp.local(b)));
    }
    input.fields.emplace_back(f.address, std::move(text));
  }
  apply(app_->input(input));
}

void DemoSession::apply(const AppReply& reply) {
  const tn3270::CodePage& cp = *config_.logon.codePage;
  switch (reply.kind) {
    case AppReply::Kind::Screen:
      send3270(writePanel(reply.panel, display_, cp));
      break;
    // Messages written over the current screen ask for a response in any case, as a host
    // does that must know the operator was told: the terminal answers them with nothing else,
    // so this is where it shows its positive responses. A bare keyboard restore needs none;
    // asking for one would only hold up a terminal that sends with Nagle's delay on.
    case AppReply::Kind::Update:
      send3270(writeUpdate(reply.update, display_, cp), Response::Always);
      break;
    case AppReply::Kind::Restore:
      send3270(writeRestore());
      break;
    case AppReply::Kind::ReadBuffer:
      awaitingBuffer_ = true;
      send3270(readBufferCommand());
      break;
    case AppReply::Kind::Transfer:
      startTransfer(app_->transferRequest());
      break;
    case AppReply::Kind::End:
      endSession("session ended by the operator");
      break;
  }
  if (!reply.ending.empty()) endSession("session ended: " + reply.ending);
}

// Without the DDM query reply a terminal cannot take DFT transfers (the older CUT mode is
// not offered by this host).
void DemoSession::startTransfer(const IndFileParse& command) {
  if (query_.ddmOutbound == 0) {
    apply(app_->transferEnded("DEMO050E IND$FILE needs a terminal with DFT file transfer."));
    return;
  }
  transfer_ = std::make_unique<IndFileTransfer>(
      command.command ? IndFileTransfer(*command.command, app_->dataSets(), query_.ddmOutbound)
                      : IndFileTransfer::messageOnly(command.messageNumber));
  for (const std::vector<uint8_t>& r : transfer_->start()) send3270(r);
}

void DemoSession::send3270(const std::vector<uint8_t>& record, Response response) {
  sendRecord(kType3270Data, record, response);
}

void DemoSession::sendRecord(uint8_t dataType, std::span<const uint8_t> payload,
                             Response response) {
  std::vector<uint8_t>& out = holding_ ? held_ : out_;
  if (negotiation_.mode() == ServerNegotiation::Mode::Tn3270e) {
    uint8_t flag = 0x00;
    if (dataType == kType3270Data && negotiation_.functions().responses)
      flag = response == Response::Always ? kAlwaysResponse : kErrorResponse;
    tn::appendEscaped(out, encodeHeader({dataType, 0x00, flag, sequence_++}));
  }
  tn::appendRecord(out, payload);
}

}  // namespace demohost
