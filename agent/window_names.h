// The names programs give the window of the session they use (CHANGE_WINDOW_NAME and
// CHANGE_SWITCH_NAME): the title of the session's terminals and the name on their status
// line. Each client holds at most one name of each kind; the session shows the one set most
// recently by a client still attached, so a program's name lasts while it uses the session,
// and when it resets it or leaves, the name before it (or the session's own) comes back.
#pragma once

#include <string>
#include <vector>

#include "agent/protocol_names.h"
#include "sessions/protocol.h"

namespace agent {

class WindowNames {
 public:
  // A client's name of one kind, or its reset.
  void set(int client, const WindowName& request);
  // Every name the client holds; it has left the session.
  void forget(int client);
  // The name shown now; empty for the session's own.
  std::string shown(WindowNameKind kind) const;
  bool empty() const { return held_.empty(); }

 private:
  struct Held {
    int client;
    WindowNameKind kind;
    std::string name;
  };
  std::vector<Held> held_;  // oldest first
};

}  // namespace agent
