// One event loop serving many host sessions: listening sockets (plain or TLS), connections
// handed in from elsewhere (an in-memory socket pair), deadlines for delays and timeouts. A
// client that sends garbage, stalls or disappears costs only its own session, and one client
// address cannot fill the table with connections that never finish negotiating. The LU pool
// and each user's data sets are shared by all sessions and last as long as the server.
//
//   Server server(config, log);
//   server.addListener(fd, nullptr);
//   server.run(stopFd);   // returns when stopFd becomes readable
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "demohost/host_config.h"
#include "demohost/host_session.h"
#include "demohost/lu_pool.h"
#include "demohost/tls_transport.h"
#include "demohost/transport.h"

namespace demohost {

class Server {
 public:
  static constexpr size_t kMaxConnections = 256;
  // Connections from one address that have not finished negotiating (TLS handshake included).
  static constexpr size_t kMaxNegotiatingPerAddress = 8;
  // Output a client has not read beyond this ends its session.
  static constexpr size_t kMaxPendingOutput = 1 << 20;
  static constexpr int64_t kAcceptPauseMs = 1000;

  Server(const HostConfig& config, LogSink log, WallClock clock = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Both take ownership of the descriptor. tls may be null; it must outlive the server. With
  // startTls the port is plain and tls serves the upgrades of the clients that take START_TLS.
  void addListener(int fd, const TlsContext* tls, bool startTls = false);
  void addConnection(int fd, std::string peer);

  // Serves until stopFd is readable; also returns when nothing is left to serve (no
  // listener and no connection).
  void run(int stopFd);

 private:
  struct Listener {
    int fd;
    const TlsContext* tls;
    bool startTls;
    int64_t pausedUntil = 0;  // after a failed accept (no descriptors left), wait a little
  };
  struct Connection {
    int fd;
    std::string peer;
    std::unique_ptr<Transport> transport;
    std::unique_ptr<HostSession> session;
    std::string closeReason;              // set once the connection is to be closed
    const TlsContext* upgrade = nullptr;  // for START_TLS on a plain port
  };

  void acceptAll(Listener& listener);
  // Why a new connection from peer is refused, or empty when it is welcome.
  std::string refusal(const std::string& peer) const;
  void readFrom(Connection& c);
  void flush(Connection& c);
  void startTls(Connection& c);
  void log(const std::string& line) const;

  HostConfig config_;
  LogSink log_;
  WallClock clock_;
  LuPool pool_;
  UserDataSets dataSets_;
  std::vector<Listener> listeners_;
  std::list<Connection> connections_;
};

}  // namespace demohost
