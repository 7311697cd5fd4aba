#include "demohost/record_relay.h"

#include <array>
#include <vector>

#include "demohost/start_tls_refusal.h"
#include "platform/socket_io.h"
#include "recording/recording_files.h"
#include "recording/session_recorder.h"
#include "tn3270/connection.h"

namespace demohost {

namespace {

constexpr size_t kChunk = 65536;

// One direction's bytes not yet written.
struct Pending {
  std::vector<uint8_t> bytes;
  // Writes what the peer takes now; false when it failed.
  template <typename Writer>
  bool flush(Writer& to) {
    while (!bytes.empty()) {
      platform::IoResult r = to.write(bytes);
      if (r.status == platform::IoStatus::WouldBlock) return true;
      if (r.status != platform::IoStatus::Done) return false;
      bytes.erase(bytes.begin(), bytes.begin() + long(r.count));
    }
    return true;
  }
};

}  // namespace

RecordRelay::RecordRelay(RelaySettings settings, LogSink log)
    : settings_(std::move(settings)), log_(std::move(log)) {}

RecordRelay::~RecordRelay() {
  stop_.ring();
  for (Client& c : clients_)
    if (c.thread.joinable()) c.thread.join();
}

void RecordRelay::log(const std::string& line) {
  std::lock_guard<std::mutex> lock(logMutex_);
  if (log_) log_(line);
}

void RecordRelay::reap() {
  for (auto c = clients_.begin(); c != clients_.end();) {
    if (!c->finished) {
      ++c;
      continue;
    }
    c->thread.join();
    c = clients_.erase(c);
  }
}

void RecordRelay::run(int listenFd, const TlsContext* tls, int stopFd) {
  for (;;) {
    std::array<platform::PollEntry, 2> entries{{{listenFd, true, false}, {stopFd, true, false}}};
    platform::OsError waited = platform::pollWait(entries, -1);
    if (waited.failed()) {
      log("waiting for clients failed (" + waited.text() + "); the relay stops");
      break;
    }
    if (entries[1].readable) break;
    if (entries[0].readable || entries[0].hangup) accept(listenFd, tls);
    reap();
  }
  platform::closeFd(listenFd);
  stop_.ring();
  for (Client& c : clients_)
    if (c.thread.joinable()) c.thread.join();
  clients_.clear();
}

void RecordRelay::accept(int listenFd, const TlsContext* tls) {
  for (;;) {
    platform::OsResult<platform::Accepted> accepted = platform::acceptConnection(listenFd);
    if (accepted.value.fd < 0) {
      if (!accepted.ok()) log(accepted.error.text());
      return;
    }
    std::string path = recording::recordingFileFor(settings_.recordFile, ++accepted_);
    Client& client = clients_.emplace_back();
    int fd = accepted.value.fd;
    std::string peer = accepted.value.peer;
    client.thread = std::thread([this, fd, peer, tls, path, &client] {
      relay(fd, peer, tls, path);
      client.finished = true;
    });
  }
}

void RecordRelay::relay(int fd, const std::string& peer, const TlsContext* tls,
                        const std::string& path) {
  std::unique_ptr<Transport> client = tls ? tls->accept(fd) : std::make_unique<PlainTransport>(fd);
  if (!client) {
    log(peer + ": refused, cannot set up TLS");
    platform::closeFd(fd);
    return;
  }
  std::string error;
  std::unique_ptr<tn3270::Connection> host =
      tn3270::Connection::open(settings_.upstream, settings_.upstreamOptions, &error);
  if (!host) {
    log(peer + ": cannot reach the upstream host: " + error);
    client.reset();
    platform::closeFd(fd);
    return;
  }
  auto secrets = settings_.keepSecrets ? recording::SessionRecorder::Secrets::Kept
                                       : recording::SessionRecorder::Secrets::Masked;
  std::unique_ptr<recording::SessionRecorder> recorder =
      recording::SessionRecorder::open(path, secrets, &error);
  if (!recorder) {
    log(peer + ": " + error);
    client.reset();
    platform::closeFd(fd);
    return;
  }
  log(peer + ": relayed to " + settings_.upstream.host + ":" +
      std::to_string(settings_.upstream.port) + ", recording to " + path);

  Pending toClient, toHost;
  StartTlsRefusal refusal;
  std::vector<uint8_t> buffer(kChunk);
  std::string reason;
  recording::Ender ended = recording::Ender::Unknown;  // who closed, when one side did
  bool clientOpen = true, hostOpen = true;
  // Reads one side dry; what it gave goes to the recording and to the other side.
  auto drain = [&](auto& from, bool fromHost, Pending& into, bool& open) {
    while (open) {
      platform::IoResult r = from.read(buffer);
      if (r.status == platform::IoStatus::WouldBlock) return;
      if (r.status != platform::IoStatus::Done) {
        open = false;
        if (!reason.empty()) return;
        bool closed = r.status == platform::IoStatus::Closed;
        reason = std::string(closed ? "closed by the " : "connection failed, ") +
                 (fromHost ? "host" : "client");
        if (closed) ended = fromHost ? recording::Ender::Host : recording::Ender::Terminal;
        return;
      }
      std::span<const uint8_t> got(buffer.data(), r.count);
      if (fromHost) {
        // What the client gets is what the recording holds.
        size_t before = into.bytes.size();
        if (refusal.filter(got, into.bytes, toHost.bytes) > 0)
          log(peer + ": the host offered START_TLS; refused, so that the session can be recorded");
        recorder->fromHost(std::span(into.bytes).subspan(before));
      } else {
        recorder->toHost(got);
        into.bytes.insert(into.bytes.end(), got.begin(), got.end());
      }
    }
  };
  for (;;) {
    drain(*client, false, toHost, clientOpen);
    drain(*host, true, toClient, hostOpen);
    if (hostOpen && !toHost.flush(*host)) {
      hostOpen = false;
      if (reason.empty()) reason = "cannot send to the host: " + host->lastError();
    }
    if (clientOpen && !toClient.flush(*client)) {
      clientOpen = false;
      if (reason.empty()) reason = "cannot send to the client";
    }
    // A side that has gone ends the relay once what it sent has reached the other.
    if (!clientOpen && (!hostOpen || toHost.bytes.empty())) break;
    if (!hostOpen && (!clientOpen || toClient.bytes.empty())) break;
    if (client->hasBufferedInput() || host->hasPending()) continue;
    std::array<platform::PollEntry, 3> entries{{
        {fd, clientOpen, clientOpen && !toClient.bytes.empty() && !client->waitsForRead()},
        {host->fd(), hostOpen && !host->wantsWrite(),
         hostOpen && (host->wantsWrite() || !toHost.bytes.empty())},
        {stop_.fd(), true, false},
    }};
    platform::OsError waited = platform::pollWait(entries, -1);
    if (waited.failed()) {
      reason = "waiting failed: " + waited.text();
      break;
    }
    if (entries[2].readable) {
      reason = "the relay stops";
      break;
    }
  }
  bool kept = recorder->finish(ended);
  recorder.reset();
  host.reset();
  client.reset();
  platform::closeFd(fd);
  log(peer + ": " + reason +
      (kept ? "; recording in " + path
            : "; no recording: the terminal never named its type, " + path + " removed"));
}

}  // namespace demohost
