#include "demohost/embedded.h"

#include <algorithm>
#include <system_error>

#include "demohost/server.h"
#include "platform/socket_io.h"

namespace demohost {
namespace {

constexpr size_t kEmbeddedNames = 256;

}  // namespace

EmbeddedHost::EmbeddedHost(const HostConfig& config, int hostFd, int clientFd, LogSink log)
    : clientFd_(clientFd) {
  if (!stop_.ok()) {
    platform::closeFd(hostFd);
    return;
  }
  int stopFd = stop_.fd();
  // The one client is this process itself: it may leave the session idle as long as it likes.
  HostConfig served = config;
  served.idleMs = 0;
  // It serves one connection: a pool of the names of a full host would be built at every start
  // for nothing. The names of a 256-session host stay, so that a table's lu= keeps its meaning.
  served.maxSessions = std::min(served.maxSessions, kEmbeddedNames);
  thread_ = std::thread([served, hostFd, stopFd, log] {
    Server server(served, log);
    server.addConnection(hostFd, "embedded");
    server.run(stopFd);
  });
}

EmbeddedHost::~EmbeddedHost() {
  stop();
}

void EmbeddedHost::stop() {
  if (!thread_.joinable()) return;
  stop_.ring();
  thread_.join();
}

std::unique_ptr<EmbeddedHost> startEmbedded(const HostConfig& config, std::string& error,
                                            LogSink log) {
  platform::OsResult<platform::SocketPair> made = platform::socketPair();
  if (!made.ok()) {
    error = made.error.text();
    return nullptr;
  }
  const platform::SocketPair& pair = made.value;
  try {
    auto host = std::make_unique<EmbeddedHost>(config, pair.first, pair.second, std::move(log));
    if (host->running()) return host;
    platform::closeFd(pair.second);
    error = "cannot start the embedded host: no wake-up descriptor";
    return nullptr;
  } catch (const std::system_error& e) {
    // If the thread could not start, no server took the host end, so both ends are closed here.
    platform::closeFd(pair.first);
    platform::closeFd(pair.second);
    error = std::string("cannot start the embedded host: ") + e.what();
    return nullptr;
  }
}

}  // namespace demohost
