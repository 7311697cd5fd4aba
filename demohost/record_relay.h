// talvor-host --record: a relay between 3270 clients and a real host that records each
// session. It listens as the demo host does (plain, or TLS with the host's certificate);
// each client that connects gets a connection of its own to the upstream host
// (tn3270:// or tn3270s://, with the TLS checks of tn3270::TlsOptions) and a thread that
// passes the bytes both ways unchanged and writes them to the client's own recording file:
// the first client's to FILE, the n-th's to FILE with "-n" before its extension
// (logon.rec, logon-2.rec, ...), and last which side closed. A client that leaves before
// naming its terminal type leaves no file. Every client is independent: one whose host
// cannot be reached or goes away ends alone.
//
//   RecordRelay relay(settings, log);
//   relay.run(listenFd, nullptr, stopFd);   // returns once stopFd is readable, all written
#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "demohost/host_config.h"
#include "demohost/tls_transport.h"
#include "platform/poll_wait.h"
#include "tn3270/session_options.h"

namespace demohost {

struct RelaySettings {
  std::string recordFile;
  tn3270::Target upstream;
  tn3270::SessionOptions upstreamOptions;  // its TLS checks and connect time-out
  bool keepSecrets = false;                // --record-secrets: non-display fields as typed
};

class RecordRelay {
 public:
  RecordRelay(RelaySettings settings, LogSink log);
  // Stops the relays still running; each writes what it has.
  ~RecordRelay();
  RecordRelay(const RecordRelay&) = delete;
  RecordRelay& operator=(const RecordRelay&) = delete;

  // Accepts clients on listenFd (taken over) until stopFd becomes readable. tls may be null.
  void run(int listenFd, const TlsContext* tls, int stopFd);

 private:
  struct Client {
    std::thread thread;
    std::atomic<bool> finished = false;
  };

  void accept(int listenFd, const TlsContext* tls);
  void relay(int fd, const std::string& peer, const TlsContext* tls, const std::string& path);
  void reap();
  void log(const std::string& line);

  RelaySettings settings_;
  LogSink log_;
  std::mutex logMutex_;
  platform::Waker stop_;  // rung once: every relay ends
  std::list<Client> clients_;
  size_t accepted_ = 0;
};

}  // namespace demohost
