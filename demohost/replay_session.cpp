#include "demohost/replay_session.h"

#include <algorithm>

#include "demohost/replay_departure.h"
#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"
#include "tn3270/tn3270e_codes.h"
#include "tn3270/tn3270e_header.h"

namespace demohost {
namespace {

namespace tn = tn3270::telnet;
namespace e = tn3270::tn3270e;
using recording::Direction;
using recording::RecordLine;

std::vector<std::string> luNamesOf(const std::vector<ReplaySource>& sources) {
  std::vector<std::string> names;
  for (const ReplaySource& s : sources) {
    const std::string& lu = s.recording.lu;
    if (!lu.empty() && std::find(names.begin(), names.end(), lu) == names.end())
      names.push_back(lu);
  }
  return names;
}

std::string upper(std::string s) {
  for (char& c : s) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// The LU name a terminal asks for in DEVICE-TYPE REQUEST ... CONNECT name, or in its
// terminal type as TYPE@NAME; empty when it asks for none.
std::string requestedLu(const tn::Event& ev) {
  const std::vector<uint8_t>& d = ev.data;
  size_t from = d.size();
  if (ev.option == tn::kOptTn3270e && d.size() > 2 && d[0] == e::kDeviceType &&
      d[1] == e::kRequest) {
    auto connect = std::find(d.begin() + 2, d.end(), e::kConnect);
    if (connect != d.end()) from = size_t(connect - d.begin()) + 1;
  } else if (ev.option == tn::kOptTerminalType && !d.empty() && d[0] == tn::kTtypeIs) {
    auto at = std::find(d.begin() + 1, d.end(), uint8_t('@'));
    if (at != d.end()) from = size_t(at - d.begin()) + 1;
  }
  return from < d.size() ? upper(std::string(d.begin() + long(from), d.end())) : std::string();
}

bool isScreenData(const RecordLine& l) {
  return !l.header || l.header->dataType == e::kType3270Data;
}

}  // namespace

ReplaySession::ReplaySession(const std::vector<ReplaySource>& sources, ReplaySettings settings,
                             std::string peer, LogSink log, int64_t now)
    : sources_(sources),
      settings_(settings),
      peer_(std::move(peer)),
      log_(std::move(log)),
      pool_(luNamesOf(sources), 1),
      negotiation_(pool_),
      negotiationDeadline_(now + kNegotiationTimeoutMs),
      lastInput_(now) {
  parser_.setRecordMode(false);
  if (sources_.front().recording.tn3270e) {
    negotiation_.begin(out_);
  } else {
    negotiation_.beginClassic(out_);
  }
}

void ReplaySession::log(const std::string& line) const {
  if (log_) log_(peer_ + ": " + line);
}

void ReplaySession::end(const std::string& why) {
  if (phase_ == Phase::Ended) return;
  log(why);
  phase_ = Phase::Ended;
  pending_.clear();
}

int64_t ReplaySession::deadline() const {
  switch (phase_) {
    case Phase::Negotiating:
      return negotiationDeadline_;
    case Phase::Running:
      return pending_.empty() ? idleDeadline() : pending_.front().due;
    case Phase::Departed:
      return departedUntil_;
    case Phase::Ended:
      return -1;
  }
  return -1;
}

int64_t ReplaySession::idleDeadline() const {
  return settings_.idleMs > 0 ? lastInput_ + settings_.idleMs : -1;
}

void ReplaySession::receive(std::span<const uint8_t> bytes, int64_t now) {
  if (!bytes.empty()) lastInput_ = now;
  // As the demo host does: record mode starts exactly after the byte that ends negotiation.
  while (!bytes.empty() && phase_ == Phase::Negotiating) {
    receiveEvents(bytes.first(1), now);
    bytes = bytes.subspan(1);
  }
  if (!bytes.empty()) receiveEvents(bytes, now);
  sendDue(now);
}

void ReplaySession::receiveEvents(std::span<const uint8_t> bytes, int64_t now) {
  std::vector<tn::Event> events;
  parser_.feed(bytes, events);
  for (tn::Event& ev : events) {
    if (phase_ == Phase::Ended) return;
    switch (ev.kind) {
      case tn::Event::Kind::Record:
        if (phase_ != Phase::Negotiating) inbound(std::move(ev.data), now);
        break;
      case tn::Event::Kind::Negotiation:
      case tn::Event::Kind::Subnegotiation:
        negotiationEvent(ev, now);
        break;
      case tn::Event::Kind::Oversize:
        log("dropped a record over the size limit");
        break;
      case tn::Event::Kind::Text:
      case tn::Event::Kind::Command:
        break;
    }
  }
}

void ReplaySession::negotiationEvent(const tn::Event& ev, int64_t now) {
  if (phase_ != Phase::Negotiating) {
    end("client renegotiated a running session");
    return;
  }
  if (ev.kind == tn::Event::Kind::Subnegotiation) {
    std::string lu = requestedLu(ev);
    if (!lu.empty()) requestedLu_ = lu;
  }
  negotiation_.handle(ev, out_);
  if (negotiation_.state() == ServerNegotiation::State::Failed) {
    end("negotiation failed: " + negotiation_.failure());
  } else if (negotiation_.state() == ServerNegotiation::State::Ready) {
    ready(now);
  }
}

void ReplaySession::ready(int64_t now) {
  phase_ = Phase::Running;
  parser_.setRecordMode(true);
  for (const ReplaySource& s : sources_) {
    if (requestedLu_.empty() || upper(s.recording.lu) == requestedLu_)
      candidates_.push_back({&s, 0, recording::ScreenFollower(s.recording)});
  }
  if (candidates_.empty()) {
    for (const ReplaySource& s : sources_)
      candidates_.push_back({&s, 0, recording::ScreenFollower(s.recording)});
  }
  log(negotiation_.describe() + ", replaying " +
      (candidates_.size() == 1 ? candidates_.front().source->name
                               : std::to_string(candidates_.size()) + " recordings"));
  // The recorded pace counts from the end of the recorded negotiation.
  for (Candidate& c : candidates_) {
    const std::vector<RecordLine>& lines = c.source->recording.lines;
    uint64_t start = 0;
    for (const RecordLine& l : lines) {
      if (l.isRecord()) break;
      start = l.offsetMs;
    }
    advance(c, &c == &candidates_.front(), now, start);
  }
}

bool ReplaySession::expected(const RecordLine& l) const {
  return l.direction == Direction::Client && isScreenData(l);
}

bool ReplaySession::sendable(const RecordLine& l) const {
  if (l.direction != Direction::Host) return false;
  if (isScreenData(l)) return true;
  if (negotiation_.mode() != ServerNegotiation::Mode::Tn3270e) return false;
  uint8_t type = l.header->dataType;
  if (type == e::kTypeBindImage || type == e::kTypeUnbind)
    return negotiation_.functions().bindImage;
  return type == e::kTypeSscpLuData;
}

void ReplaySession::advance(Candidate& c, bool leader, int64_t from, uint64_t recordedFrom) {
  const std::vector<RecordLine>& lines = c.source->recording.lines;
  while (c.position < lines.size()) {
    const RecordLine& l = lines[c.position];
    if (expected(l)) return;
    ++c.position;
    if (l.direction != Direction::Host) continue;
    c.follower.host(l);
    if (!leader || !sendable(l)) continue;
    int64_t due = from;
    if (settings_.paceRecorded && l.offsetMs > recordedFrom)
      due += int64_t(l.offsetMs - recordedFrom);
    pending_.push_back({due, &l});
  }
}

void ReplaySession::inbound(std::vector<uint8_t> record, int64_t now) {
  if (phase_ == Phase::Departed) {
    end("session ended after the departure");
    return;
  }
  if (phase_ != Phase::Running) return;
  std::span<const uint8_t> data(record);
  if (negotiation_.mode() == ServerNegotiation::Mode::Tn3270e) {
    std::optional<e::Header> h = e::parseHeader(data);
    // Responses to the host's records, and whatever is not 3270 data, answer nothing recorded.
    if (!h || h->dataType != e::kType3270Data) return;
    data = data.subspan(e::kHeaderSize);
  }
  if (data.empty()) return;
  // What the recording sent before this record has gone first, whatever the pace.
  sendDue(INT64_MAX);
  if (phase_ != Phase::Running) return;
  std::vector<Candidate> matched;
  recording::MatchResult first;
  for (size_t i = 0; i < candidates_.size(); ++i) {
    Candidate& c = candidates_[i];
    const std::vector<RecordLine>& lines = c.source->recording.lines;
    recording::MatchResult m;
    if (c.position >= lines.size()) {
      m.why = "the recording has ended; this record came, not recorded";
      m.expected = "(nothing)";
    } else {
      m = recording::matchRecord(lines[c.position], data, settings_.rule, c.follower.terminal());
    }
    if (i == 0) first = m;
    if (m.matched) matched.push_back(std::move(c));
  }
  if (matched.empty()) {
    depart(candidates_.front(), first, now);
    return;
  }
  candidates_ = std::move(matched);
  for (Candidate& c : candidates_) {
    const RecordLine& answered = c.source->recording.lines[c.position];
    c.follower.client(answered);
    ++c.position;
    advance(c, &c == &candidates_.front(), now, answered.offsetMs);
  }
  sendDue(now);
}

void ReplaySession::depart(const Candidate& c, const recording::MatchResult& m, int64_t now) {
  const std::vector<RecordLine>& lines = c.source->recording.lines;
  Departure d{c.source->name,
              c.position < lines.size() ? lines[c.position].lineNumber
              : lines.empty()           ? 0
                                        : lines.back().lineNumber,
              m.why, m.expected, m.came};
  if (d.came.empty()) d.came = "(a record)";
  log(departureLogLine(d));
  pending_.clear();
  RecordLine screen;
  screen.bytes = departureScreen(d, 24, 80);
  if (negotiation_.mode() == ServerNegotiation::Mode::Tn3270e)
    screen.header = e::Header{e::kType3270Data, 0, 0, 0};
  sendRecord(screen);
  phase_ = Phase::Departed;
  departedUntil_ = now + kDepartureShownMs;
}

void ReplaySession::sendDue(int64_t now) {
  while (phase_ == Phase::Running && !pending_.empty() && pending_.front().due <= now) {
    sendRecord(*pending_.front().line);
    pending_.pop_front();
  }
  if (phase_ == Phase::Running && pending_.empty() && !candidates_.empty() && !allSent_) {
    const Candidate& leader = candidates_.front();
    const recording::Recording& r = leader.source->recording;
    if (leader.position < r.lines.size()) return;
    // A terminal's next command may still read the last screen: the session stays for it
    // to close, unless the host closed it here when it was recorded.
    if (r.ended == recording::Ender::Host) {
      end("the recording has ended");
    } else {
      allSent_ = true;
      log("the recording has ended; the session stays until the terminal closes it");
    }
  }
}

void ReplaySession::sendRecord(const RecordLine& line) {
  if (negotiation_.mode() == ServerNegotiation::Mode::Tn3270e) {
    e::Header h{e::kType3270Data, 0, 0, sequence_++};
    if (line.header) {
      h.dataType = line.header->dataType;
      if (h.dataType == e::kType3270Data && negotiation_.functions().responses)
        h.responseFlag = line.header->responseFlag;
    }
    tn::appendEscaped(out_, e::encodeHeader(h));
  }
  tn::appendRecord(out_, line.bytes);
}

void ReplaySession::tick(int64_t now) {
  if (phase_ == Phase::Negotiating && now >= negotiationDeadline_) {
    end("negotiation failed: no answer within 30 seconds");
  } else if (phase_ == Phase::Departed && now >= departedUntil_) {
    end("session ended after the departure");
  } else if (phase_ == Phase::Running && pending_.empty() && idleDeadline() >= 0 &&
             now >= idleDeadline()) {
    end("no input within the idle limit; the session ends");
  }
  sendDue(now);
}

}  // namespace demohost
