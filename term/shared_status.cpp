#include "term/shared_status.h"

#include "term/window_title.h"

namespace term {

std::string describeShared(char session, const std::string& name,
                           const sessions::agent::Listing& listing, uint32_t ownPid) {
  std::string text = ownName(session, name);
  int terminals = 0;
  for (const sessions::agent::ListedSession& s : listing.sessions) {
    if (s.session != session) continue;
    for (const sessions::agent::ClientEntry& c : s.clients) {
      if (c.role == sessions::agent::Role::Terminal && c.takeOver) {
        text += c.pid == ownPid
                    ? std::string(" | TAKEN OVER here")
                    : " | TAKEN OVER by " + c.program + "[" + std::to_string(c.pid) + "]";
      }
    }
    for (const sessions::agent::ClientEntry& c : s.clients) {
      if (c.role == sessions::agent::Role::Terminal) {
        ++terminals;
        continue;
      }
      text += " | " + (c.program.empty() ? std::string("?") : c.program) + "[" +
              std::to_string(c.pid) + "] " + std::string(sessions::agent::sharingName(c.sharing));
      if (c.readOnly) text += " read-only";
      if (c.reserve) text += " RESERVE";
      if (c.intercept) text += " INTERCEPT";
      if (c.closeIntercept) text += " CLOSE INTERCEPT";
      if (c.waitsForHandBack) text += " WAITING";
    }
  }
  if (terminals > 1) text += " | " + std::to_string(terminals) + " terminals";
  return text;
}

std::string programsOn(char session, const sessions::agent::Listing& listing) {
  std::string text;
  for (const sessions::agent::ListedSession& s : listing.sessions) {
    if (s.session != session) continue;
    for (const sessions::agent::ClientEntry& c : s.clients) {
      if (c.role != sessions::agent::Role::Program) continue;
      text += (text.empty() ? "" : ", ") + (c.program.empty() ? std::string("?") : c.program) +
              "[" + std::to_string(c.pid) + "]";
    }
  }
  return text;
}

}  // namespace term
