#include "demohost/server.h"

#include <algorithm>
#include <array>

#include "platform/poll_wait.h"

namespace demohost {
namespace {

// "192.0.2.1:40112" -> "192.0.2.1", "[::1]:40112" -> "[::1]".
std::string addressOf(const std::string& peer) {
  // Searching from the end finds the port's colon, not one inside an IPv6 address.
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

// Ready descriptors taken from the event set in one wait.
constexpr size_t kReadyPerWait = 256;

}  // namespace

Server::Server(const HostConfig& config, LogSink log, WallClock clock, SessionMaker make)
    : config_(config),
      log_(std::move(log)),
      clock_(std::move(clock)),
      make_(std::move(make)),
      pool_(config.luNames, config.maxSessions) {}

Server::~Server() {
  for (const Listener& l : listeners_) platform::closeFd(l.fd);
  for (std::unique_ptr<Connection>& c : byFd_) {
    if (!c) continue;
    c->session.reset();
    c->transport.reset();
    platform::closeFd(c->fd);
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
  add(fd, std::move(peer), std::make_unique<PlainTransport>(fd), nullptr, false);
}

void Server::add(int fd, std::string peer, std::unique_ptr<Transport> transport,
                 const TlsContext* upgrade, bool offerStartTls) {
  auto c = std::make_unique<Connection>();
  c->fd = fd;
  c->peer = std::move(peer);
  c->address = addressOf(c->peer);
  c->transport = std::move(transport);
  c->upgrade = upgrade;
  c->serial = ++serials_;
  if (make_) {
    c->session = make_(c->peer, platform::monotonicMs(), offerStartTls);
  } else {
    c->session = std::make_unique<DemoSession>(config_, pool_, dataSets_, c->peer, log_,
                                               platform::monotonicMs(), clock_, offerStartTls);
  }
  ++negotiating_[c->address];
  if (size_t(fd) >= byFd_.size()) byFd_.resize(size_t(fd) + 1);
  byFd_[size_t(fd)] = std::move(c);
  ++connections_;
  Connection& added = *byFd_[size_t(fd)];
  platform::OsError watched = events_.watch(fd, true, false);
  if (watched.failed()) added.closeReason = "cannot watch the connection: " + watched.text();
  settle(added);
}

Server::Connection* Server::find(int fd) const {
  return fd >= 0 && size_t(fd) < byFd_.size() ? byFd_[size_t(fd)].get() : nullptr;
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
        events_.watch(listener.fd, false, false);
      }
      return;
    }
    std::string refused = refusal(addressOf(a.peer));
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
    add(a.fd, a.peer, std::move(transport), listener.startTls ? listener.tls : nullptr,
        listener.startTls);
  }
}

std::string Server::refusal(const std::string& address) const {
  if (connections_ >= config_.maxSessions)
    return std::to_string(connections_) + " sessions already, the most it serves (--max-sessions)";
  auto counted = negotiating_.find(address);
  size_t negotiating = counted == negotiating_.end() ? 0 : counted->second;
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
    // settle() leaves for the next turn).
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
  // The transport is already replaced, so whatever the session has to send from here on goes out
  // through TLS.
  c.session->tlsStarted();
  flush(c);
}

void Server::finishNegotiating(Connection& c) {
  if (!c.negotiating) return;
  c.negotiating = false;
  auto counted = negotiating_.find(c.address);
  if (counted != negotiating_.end() && --counted->second == 0) negotiating_.erase(counted);
}

void Server::close(Connection& c) {
  log(c.peer + ": " + c.closeReason);
  finishNegotiating(c);
  int fd = c.fd;
  c.session.reset();  // gives its LU back
  c.transport.reset();
  platform::closeFd(fd);  // which also takes it out of the event set
  byFd_[size_t(fd)].reset();
  --connections_;
}

void Server::settle(Connection& c) {
  int64_t now = platform::monotonicMs();
  if (c.closeReason.empty()) {
    c.session->tick(now);
    flush(c);
  }
  if (c.closeReason.empty() && c.upgrade && c.session->tlsDue() && c.session->output().empty())
    startTls(c);
  if (c.closeReason.empty() && c.session->finished() && c.session->output().empty())
    c.closeReason = "closed by the host";
  if (!c.closeReason.empty()) {
    close(c);
    return;
  }
  if (c.session->negotiated()) finishNegotiating(c);
  bool wantWrite = !c.session->output().empty() && !c.transport->waitsForRead();
  if (wantWrite != c.watchingWrite) {
    events_.watch(c.fd, true, wantWrite);
    c.watchingWrite = wantWrite;
  }
  if (c.transport->hasBufferedInput()) buffered_.push_back(c.fd);
  int64_t due = c.session->deadline();
  if (due >= 0 && (c.scheduled < 0 || due < c.scheduled)) {
    timers_.push({due, c.fd, c.serial});
    c.scheduled = due;
  }
}

// Settles the connections whose deadline has come. A deadline that moved later (input came)
// is found here and waits again.
void Server::serveDue() {
  int64_t now = platform::monotonicMs();
  std::vector<int> due;
  while (!timers_.empty() && timers_.top().due <= now) {
    Timer t = timers_.top();
    timers_.pop();
    Connection* c = find(t.fd);
    if (!c || c->serial != t.serial || c->scheduled != t.due) continue;
    c->scheduled = -1;
    due.push_back(t.fd);
  }
  for (int fd : due)
    if (Connection* c = find(fd)) settle(*c);
}

int Server::timeoutFrom(int64_t now) const {
  if (!buffered_.empty()) return 0;
  int64_t next = timers_.empty() ? -1 : timers_.top().due;
  for (const Listener& l : listeners_)
    if (l.pausedUntil > 0 && (next < 0 || l.pausedUntil < next)) next = l.pausedUntil;
  return next < 0 ? -1 : int(std::clamp<int64_t>(next - now, 0, 60000));
}

void Server::run(int stopFd) {
  if (!events_.ok()) {
    log("cannot wait for events (" + events_.error().text() + "); the host stops");
    return;
  }
  events_.watch(stopFd, true, false);
  for (const Listener& l : listeners_) events_.watch(l.fd, true, false);
  std::array<platform::PollEntry, kReadyPerWait> ready;
  while (!listeners_.empty() || connections_ > 0) {
    platform::OsResult<size_t> waited =
        events_.waitReady(ready, timeoutFrom(platform::monotonicMs()));
    if (!waited.ok()) {
      log("waiting for events failed (" + waited.error.text() + "); the host stops");
      return;
    }
    for (size_t i = 0; i < waited.value; ++i) {
      const platform::PollEntry& e = ready[i];
      if (e.fd == stopFd) return;
      auto listener = std::find_if(listeners_.begin(), listeners_.end(),
                                   [&](const Listener& l) { return l.fd == e.fd; });
      if (listener != listeners_.end()) {
        acceptAll(*listener);
        continue;
      }
      Connection* c = find(e.fd);
      if (!c) continue;
      if (e.readable || e.hangup) readFrom(*c);
      settle(*c);
    }
    std::vector<int> buffered;
    buffered.swap(buffered_);
    for (int fd : buffered) {
      Connection* c = find(fd);
      if (!c || !c->transport->hasBufferedInput()) continue;
      readFrom(*c);
      settle(*c);
    }
    serveDue();
    int64_t now = platform::monotonicMs();
    for (Listener& l : listeners_) {
      if (l.pausedUntil == 0 || l.pausedUntil > now) continue;
      l.pausedUntil = 0;
      events_.watch(l.fd, true, false);
    }
  }
}

}  // namespace demohost
