#include "demohost/server.h"

#include <algorithm>

#include "platform/poll_wait.h"

namespace demohost {
namespace {

static_assert(LuPool::kDefaultSize >= Server::kMaxConnections,
              "every connection the table takes can have an LU of the default pool");

// "192.0.2.1:40112" -> "192.0.2.1", "[::1]:40112" -> "[::1]".
std::string addressOf(const std::string& peer) {
  size_t colon = peer.rfind(':');
  return colon == std::string::npos ? peer : peer.substr(0, colon);
}

// Why a connection ends after a read or write that returned `status`: no reason when it moved
// bytes or would have blocked.
std::string closeReasonAfter(platform::IoStatus status) {
  switch (status) {
    case platform::IoStatus::Done:
    case platform::IoStatus::WouldBlock:
      return {};
    case platform::IoStatus::Closed:
      return "closed by the client";
    case platform::IoStatus::Failed:
      return "connection failed";
  }
  return {};
}

}  // namespace

Server::Server(const HostConfig& config, LogSink log, WallClock clock)
    : config_(config), log_(std::move(log)), clock_(std::move(clock)), pool_(config.luNames) {}

Server::~Server() {
  for (const Listener& l : listeners_) platform::closeFd(l.fd);
  for (Connection& c : connections_) {
    c.session.reset();
    c.transport.reset();
    platform::closeFd(c.fd);
  }
}

void Server::log(const std::string& line) const {
  if (log_) log_(line);
}

void Server::addListener(int fd, const TlsContext* tls, bool startTls) {
  listeners_.push_back({fd, tls, startTls, 0});
}

void Server::addConnection(int fd, std::string peer) {
  platform::setNonBlocking(fd);
  Connection c{fd, std::move(peer), std::make_unique<PlainTransport>(fd), nullptr, {}};
  c.session = std::make_unique<HostSession>(config_, pool_, dataSets_, c.peer, log_,
                                            platform::monotonicMs(), clock_);
  connections_.push_back(std::move(c));
}

void Server::acceptAll(Listener& listener) {
  for (;;) {
    platform::OsResult<platform::Accepted> accepted = platform::acceptConnection(listener.fd);
    const platform::Accepted& a = accepted.value;
    if (a.fd < 0) {
      if (!accepted.ok()) {
        // The pending connection stays pending: without a pause the loop would spin on it.
        log(accepted.error.text() + "; not accepting for a second");
        listener.pausedUntil = platform::monotonicMs() + kAcceptPauseMs;
      }
      return;
    }
    std::string refused = refusal(a.peer);
    if (!refused.empty()) {
      log(a.peer + ": refused, " + refused);
      platform::closeFd(a.fd);
      continue;
    }
    bool direct = listener.tls && !listener.startTls;
    std::unique_ptr<Transport> transport =
        direct ? listener.tls->accept(a.fd) : std::make_unique<PlainTransport>(a.fd);
    if (!transport) {
      log(a.peer + ": refused, cannot set up TLS");
      platform::closeFd(a.fd);
      continue;
    }
    log(a.peer + ": connected" + (direct ? " (TLS)" : ""));
    Connection c{a.fd, a.peer, std::move(transport), nullptr, {}};
    if (listener.startTls) c.upgrade = listener.tls;
    c.session = std::make_unique<HostSession>(config_, pool_, dataSets_, c.peer, log_,
                                              platform::monotonicMs(), clock_, listener.startTls);
    connections_.push_back(std::move(c));
  }
}

std::string Server::refusal(const std::string& peer) const {
  if (connections_.size() >= kMaxConnections)
    return std::to_string(kMaxConnections) + " connections already";
  std::string address = addressOf(peer);
  size_t negotiating = 0;
  for (const Connection& c : connections_)
    if (!c.session->negotiated() && addressOf(c.peer) == address) ++negotiating;
  if (negotiating >= kMaxNegotiatingPerAddress)
    return std::to_string(negotiating) + " connections from " + address + " still negotiating";
  return {};
}

void Server::readFrom(Connection& c) {
  uint8_t buffer[65536];
  // A bounded number of reads per turn, so one busy client cannot starve the others.
  for (int turn = 0; turn < 16 && c.closeReason.empty(); ++turn) {
    platform::IoResult r = c.transport->read(buffer);
    if (r.status != platform::IoStatus::Done) {
      c.closeReason = closeReasonAfter(r.status);
      return;
    }
    c.session->receive(std::span<const uint8_t>(buffer, r.count), platform::monotonicMs());
    // A read that did not fill the buffer has emptied the socket (TLS may hold more, which
    // the loop looks at before it waits).
    if (r.count < sizeof buffer) return;
  }
}

void Server::flush(Connection& c) {
  std::vector<uint8_t>& out = c.session->output();
  while (!out.empty() && c.closeReason.empty()) {
    platform::IoResult r = c.transport->write(out);
    if (r.status != platform::IoStatus::Done) {
      c.closeReason = closeReasonAfter(r.status);
      if (r.status == platform::IoStatus::WouldBlock && out.size() > kMaxPendingOutput)
        c.closeReason = "client does not read its output";
      return;
    }
    out.erase(out.begin(), out.begin() + long(r.count));
  }
}

// Both FOLLOWS have been exchanged and ours is written: the TLS handshake comes next.
void Server::startTls(Connection& c) {
  c.transport = c.upgrade->accept(c.fd);
  if (!c.transport) {
    c.closeReason = "cannot set up TLS for START_TLS";
    return;
  }
  c.session->tlsStarted();
  flush(c);
}

void Server::run(int stopFd) {
  for (Connection& c : connections_) flush(c);
  while (!listeners_.empty() || !connections_.empty()) {
    std::vector<platform::PollEntry> entries;
    entries.push_back({stopFd, true, false});
    int64_t now = platform::monotonicMs();
    int64_t next = -1;
    for (const Listener& l : listeners_) {
      bool paused = l.pausedUntil > now;
      entries.push_back({l.fd, !paused, false});
      if (paused && (next < 0 || l.pausedUntil < next)) next = l.pausedUntil;
    }
    for (Connection& c : connections_) {
      bool wantWrite = !c.session->output().empty() && !c.transport->waitsForRead();
      entries.push_back({c.fd, true, wantWrite});
      int64_t d = c.transport->hasBufferedInput() ? now : c.session->deadline();
      if (d >= 0 && (next < 0 || d < next)) next = d;
    }
    int timeout = next < 0 ? -1 : int(std::clamp<int64_t>(next - now, 0, 60000));
    if (platform::pollWait(entries, timeout).failed()) {
      log("poll failed; the host stops");
      return;
    }
    if (entries[0].readable) return;
    size_t at = 1;
    for (Listener& l : listeners_)
      if (entries[at++].readable) acceptAll(l);
    now = platform::monotonicMs();
    for (Connection& c : connections_) {
      if (at >= entries.size()) break;  // accepted in this turn: served from the next one
      const platform::PollEntry& e = entries[at++];
      if (e.readable || e.hangup || c.transport->hasBufferedInput()) readFrom(c);
    }
    now = platform::monotonicMs();
    for (auto it = connections_.begin(); it != connections_.end();) {
      Connection& c = *it;
      c.session->tick(now);
      flush(c);
      if (c.closeReason.empty() && c.upgrade && c.session->tlsDue() && c.session->output().empty())
        startTls(c);
      if (c.closeReason.empty() && c.session->finished() && c.session->output().empty())
        c.closeReason = "closed by the host";
      if (c.closeReason.empty()) {
        ++it;
        continue;
      }
      log(c.peer + ": " + c.closeReason);
      c.session.reset();  // gives its LU back
      c.transport.reset();
      platform::closeFd(c.fd);
      it = connections_.erase(it);
    }
  }
}

}  // namespace demohost
