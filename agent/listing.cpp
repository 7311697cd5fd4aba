#include "agent/listing.h"

namespace agent {
namespace {

// A name a program gave, quoted; its control characters (C0, DEL and C1) show as '?' so that
// it cannot drive the terminal the listing is shown on.
std::string quoted(const std::string& name) {
  std::string text = "\"";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || (byte >= 0x7F && byte <= 0x9F) ? '?' : c;
  }
  return text + "\"";
}

}  // namespace

std::string formatListing(const Listing& listing) {
  if (listing.sessions.empty()) return "talvor-agent holds no session\n";
  std::string text;
  for (const SessionEntry& s : listing.sessions) {
    text += s.session;
    text += "  " + s.tableLine + (s.connected ? "  (connected)\n" : "  (not connected)\n");
    if (!s.windowName.empty()) text += "     window name " + quoted(s.windowName) + "\n";
    if (!s.switchName.empty()) text += "     switch name " + quoted(s.switchName) + "\n";
    if (s.clients.empty()) text += "     no program attached\n";
    for (const ClientEntry& c : s.clients) {
      text += "     " + std::to_string(c.pid) + "  " + (c.program.empty() ? "?" : c.program) + "  ";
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

}  // namespace agent
