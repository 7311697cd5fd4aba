#include "sessions/listing.h"

#include "platform/printable_text.h"

namespace sessions::agent {
namespace {

// A name a program gave, quoted, with its control characters shown as '?'.
std::string quoted(const std::string& name) {
  return "\"" + platform::printable(name) + "\"";
}

}  // namespace

std::string formatListing(const Listing& listing) {
  if (listing.sessions.empty()) return "talvor-agent holds no session\n";
  std::string text;
  for (const ListedSession& s : listing.sessions) {
    text += s.session;
    text += "  " + platform::printable(s.tableLine) +
            (s.connected ? "  (connected)\n" : "  (not connected)\n");
    if (!s.windowName.empty()) text += "     window name " + quoted(s.windowName) + "\n";
    if (!s.switchName.empty()) text += "     switch name " + quoted(s.switchName) + "\n";
    if (s.clients.empty()) text += "     no program attached\n";
    for (const ClientEntry& c : s.clients) {
      text += "     " + std::to_string(c.pid) + "  " +
              (c.program.empty() ? "?" : platform::printable(c.program)) + "  ";
      text +=
          c.role == Role::Terminal ? std::string("terminal") : std::string(sharingName(c.sharing));
      if (c.readOnly) text += "  read-only";
      if (c.reserve) text += "  RESERVE";
      if (c.intercept) text += "  INTERCEPT";
      if (c.closeIntercept) text += "  CLOSE INTERCEPT";
      if (c.takeOver) text += "  TAKEN OVER";
      if (c.waitsForHandBack) text += "  WAITING FOR THE HAND-BACK";
      text += '\n';
    }
  }
  return text;
}

}  // namespace sessions::agent
