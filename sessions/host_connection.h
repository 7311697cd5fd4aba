// Opens the host connection of a session table entry: TCP or TLS for tn3270:// and
// tn3270s://, the built-in demo host over an in-memory connection for demo:.
#pragma once

#include <memory>
#include <string>

#include "demohost/embedded.h"
#include "sessions/session_table.h"
#include "tn3270/session.h"

namespace sessions {

struct HostConnection {
  // The demo host behind a demo: session; it ends after the session has closed its end.
  std::unique_ptr<demohost::EmbeddedHost> demoHost;
  std::unique_ptr<tn3270::Session> session;
};

// nullptr session and a one-line reason in *error when the host cannot be reached.
HostConnection connectHost(const SessionEntry& entry, std::string* error);

}  // namespace sessions
