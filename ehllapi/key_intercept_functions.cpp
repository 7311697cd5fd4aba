// START_KEY_INTERCEPT, GET_KEY, POST_INTERCEPT_STATUS, STOP_KEY_INTERCEPT. The sessions of
// this layer have no operator keyboard, so no keystroke is ever queued: GET_KEY answers 25
// (no key) at once in every wait mode rather than wait for a key that cannot come.
#include "ehllapi/functions.h"
#include "ehllapi/report.h"

namespace ehllapi {

ReturnCode startKeyIntercept(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  char option = call.byte(1);
  if (option != 'D' && option != 'L') return kRcBadParameter;
  // On a shared session the agent holds the intercept (and it ends a RESERVE).
  if (HostSession* session = app.live(*psid);
      session != nullptr && session->claim(agent::ClaimKind::KeyIntercept, true) != kRcOk) {
    reportProblem(std::string("session ") + *psid + ": another program intercepts its keys");
    return kRcSystemError;
  }
  app.keyIntercept.insert(*psid);
  return kRcOk;
}

ReturnCode getKey(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  if (app.keyIntercept.count(*psid) == 0) return kRcNoPriorStart;
  return kRcNoKeys;
}

ReturnCode postInterceptStatus(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  char status = call.byte(1);
  if (status != 'A' && status != 'R') return kRcBadParameter;
  if (app.keyIntercept.count(*psid) == 0) return kRcNoPriorStart;
  return kRcOk;
}

ReturnCode stopKeyIntercept(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  if (app.keyIntercept.erase(*psid) != 1) return kRcNoPriorStart;
  if (HostSession* session = app.live(*psid)) session->claim(agent::ClaimKind::KeyIntercept, false);
  return kRcOk;
}

}  // namespace ehllapi
