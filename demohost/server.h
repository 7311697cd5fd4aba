// One event loop serving many host sessions: listening sockets (plain or TLS), connections
// handed in from elsewhere (an in-memory socket pair), deadlines for delays and timeouts. Each
// descriptor is registered once in an epoll set and each deadline waits in a timer heap, so a
// turn of the loop costs only what is ready or due, however many sessions are idle. A client
// that sends garbage, stalls or disappears costs only its own session, and one client address
// cannot fill the table with connections that never finish negotiating. The LU pool and each
// user's data sets are shared by all sessions and last as long as the server.
//
//   Server server(config, log);
//   server.addListener(fd, nullptr);
//   server.run(stopFd);   // returns when stopFd becomes readable
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "demohost/demo_session.h"
#include "demohost/host_config.h"
#include "demohost/lu_pool.h"
#include "demohost/tls_transport.h"
#include "demohost/transport.h"
#include "platform/event_set.h"

namespace demohost {

class Server {
 public:
  // Connections from one address that have not finished negotiating (TLS handshake included).
  static constexpr size_t kMaxNegotiatingPerAddress = 8;
  // Output a client has not read beyond this ends its session.
  static constexpr size_t kMaxPendingOutput = 1 << 20;
  static constexpr int64_t kAcceptPauseMs = 1000;
  // Descriptors the process needs besides one per session (standard streams, listeners, the
  // event set, the stop signal, the TLS library's files).
  static constexpr size_t kDescriptorsBesideSessions = 32;

  // Makes the session for a new connection from `peer`; by default the demo application's.
  using SessionMaker = std::function<std::unique_ptr<ServedSession>(
      const std::string& peer, int64_t now, bool offerStartTls)>;

  Server(const HostConfig& config, LogSink log, WallClock clock = {}, SessionMaker make = {});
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
    std::string address;  // the peer without its port
    std::unique_ptr<Transport> transport;
    std::unique_ptr<ServedSession> session;
    std::string closeReason;              // set once the connection is to be closed
    const TlsContext* upgrade = nullptr;  // for START_TLS on a plain port
    uint64_t serial = 0;                  // tells its timers from a later user of the fd
    int64_t scheduled = -1;               // its earliest deadline in the heap; -1: none
    bool negotiating = true;              // counted in negotiating_
    bool watchingWrite = false;
  };
  // A connection's deadline; stale once the connection has gone or holds an earlier one.
  struct Timer {
    int64_t due;
    int fd;
    uint64_t serial;
    bool operator>(const Timer& other) const { return due > other.due; }
  };

  void acceptAll(Listener& listener);
  // Why a new connection from peer is refused, or empty when it is welcome.
  std::string refusal(const std::string& address) const;
  void add(int fd, std::string peer, std::unique_ptr<Transport> transport,
           const TlsContext* upgrade, bool offerStartTls);
  Connection* find(int fd) const;
  // After a connection's input or deadline: lets its session act, writes what it has, closes
  // it when it is over, and brings its watch and its deadline up to date.
  void settle(Connection& c);
  void readFrom(Connection& c);
  void flush(Connection& c);
  void startTls(Connection& c);
  void finishNegotiating(Connection& c);
  void close(Connection& c);
  void serveDue();
  int timeoutFrom(int64_t now) const;
  void log(const std::string& line) const;

  HostConfig config_;
  LogSink log_;
  WallClock clock_;
  SessionMaker make_;
  LuPool pool_;
  UserDataSets dataSets_;
  platform::EventSet events_;
  std::vector<Listener> listeners_;
  std::vector<std::unique_ptr<Connection>> byFd_;  // indexed by descriptor
  size_t connections_ = 0;
  uint64_t serials_ = 0;
  std::unordered_map<std::string, size_t> negotiating_;  // by address
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::vector<int> buffered_;  // connections whose transport holds input epoll cannot see
};

}  // namespace demohost
