#include "sessions/host_connection.h"

namespace sessions {

HostConnection connectHost(const SessionEntry& entry, std::string* error) {
  HostConnection connection;
  if (!entry.demo) {
    connection.session = tn3270::Session::open(entry.target, entry.options, error);
    return connection;
  }
  // On a double-byte page the built-in host writes in the session's page, as a host in Japan,
  // China or Korea would; on the others it keeps writing 037.
  demohost::HostConfig config;
  if (entry.options.codePage->doubleByte) config.logon.codePage = entry.options.codePage;
  connection.demoHost = demohost::startEmbedded(config, *error);
  if (!connection.demoHost) return connection;
  connection.session =
      tn3270::Session::adopt(connection.demoHost->clientFd(), entry.options, error);
  if (!connection.session) connection.demoHost.reset();
  return connection;
}

}  // namespace sessions
