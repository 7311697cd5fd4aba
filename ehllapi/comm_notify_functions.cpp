// START_COMM_NOTIFY (80), QUERY_COMM_EVENT (81), STOP_COMM_NOTIFY (82): whether the host
// connection of a session went down or came up since the program last asked. Polled, as host
// updates are: the asynchronous option bytes (an event object, a window message) are taken
// and have no effect. A shared session's connection is the agent's, as its image shows it, and
// the agent's own end takes it down too.
#include "ehllapi/functions.h"

namespace ehllapi {
namespace {

// What the option byte may say: C the connection's changes; A or M an asynchronous mode,
// with C in the byte the layout's option proper holds.
constexpr std::size_t kOptionAt = 1;
constexpr std::size_t kAsyncOptionAt = 6;

CommNotify connectionNow(Application& app, char psid) {
  return {app.live(psid) != nullptr, app.connectionsOpened(psid)};
}

}  // namespace

ReturnCode startCommNotify(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  const char option = call.byte(kOptionAt);
  const bool async = option == 'A' || option == 'M';
  if (option != 'C' && !(async && call.byte(kAsyncOptionAt) == 'C')) return kRcBadParameter;
  // A second start changes nothing: what the first one saw is kept.
  app.commNotify.try_emplace(*psid, connectionNow(app, *psid));
  return kRcOk;
}

ReturnCode queryCommEvent(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  auto found = app.commNotify.find(*psid);
  if (found == app.commNotify.end()) return kRcNoPriorStart;
  const CommNotify now = connectionNow(app, *psid);
  CommNotify& seen = found->second;
  // A connection opened since counts as an event even when it has gone again: the answer is
  // the state it is in now.
  const bool changed = now.opened != seen.opened || now.up != seen.up;
  seen = now;
  if (!changed) return kRcOk;
  return now.up ? kRcCommConnected : kRcCommDisconnected;
}

ReturnCode stopCommNotify(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  return app.commNotify.erase(*psid) == 1 ? kRcOk : kRcNoPriorStart;
}

}  // namespace ehllapi
