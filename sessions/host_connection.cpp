#include "sessions/host_connection.h"

namespace sessions {

HostConnection connectHost(const SessionEntry& entry, std::string* error) {
  HostConnection connection;
  if (!entry.demo) {
    connection.session = tn3270::Session::open(entry.target, entry.options, error);
    return connection;
  }
  connection.demoHost = demohost::startEmbedded(demohost::HostConfig{}, *error);
  if (!connection.demoHost) return connection;
  connection.session =
      tn3270::Session::adopt(connection.demoHost->clientFd(), entry.options, error);
  if (!connection.session) connection.demoHost.reset();
  return connection;
}

}  // namespace sessions
