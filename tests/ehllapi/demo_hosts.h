// The demo hosts the session tests talk to: the built-in one (a demo: session, over the
// in-memory connection) and one on a loopback TCP port served by a thread of the test.
#pragma once

#include <ctime>
#include <string>
#include <thread>

#include "demohost/server.h"
#include "demohost/tls_transport.h"
#include "platform/poll_wait.h"
#include "platform/socket_io.h"

namespace ehllapi::testing_support {

class TcpDemoHost {
 public:
  // With tls, the host speaks TLS from the first byte; tls must outlive the host.
  explicit TcpDemoHost(demohost::HostConfig config = {}, demohost::WallClock clock = {},
                       const demohost::TlsContext* tls = nullptr)
      : server_(
            config, [](const std::string&) {}, clock) {
    platform::SocketResult listener = platform::listenTcp("127.0.0.1", 0);
    if (!listener.ok()) {
      error = listener.error.text();
      return;
    }
    address = platform::localAddress(listener.value);
    server_.addListener(listener.value, tls);
    thread_ = std::thread([this] { server_.run(stop_.fd()); });
  }
  ~TcpDemoHost() { stop(); }

  // Ends the server and with it every connection it serves.
  void stop() {
    if (!thread_.joinable()) return;
    stop_.ring();
    thread_.join();
  }

  std::string address;  // "127.0.0.1:PORT"
  std::string error;

 private:
  platform::Waker stop_;
  demohost::Server server_;
  std::thread thread_;
};

// A fixed wall clock, so that two sessions logged on at different moments show the same text.
inline std::time_t fixedClock() {
  return std::time_t(1'700'000'000);
}

}  // namespace ehllapi::testing_support
