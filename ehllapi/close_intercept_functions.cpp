// START_CLOSE_INTERCEPT, QUERY_CLOSE_INTERCEPT, STOP_CLOSE_INTERCEPT. On a session the agent
// holds, a person's close key at one of its terminals closes nothing while a program
// intercepts the close; the agent counts the requests in the shared region, and each program
// compares the count with the one it saw last (26 when it has moved). A session in this
// process has nobody to ask for its close: QUERY_CLOSE_INTERCEPT answers 0 there. The
// asynchronous option byte is accepted and has no effect.
#include "ehllapi/functions.h"
#include "ehllapi/shared_session.h"

namespace ehllapi {

ReturnCode startCloseIntercept(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  CloseIntercept intercept;
  if (SharedSession* shared = app.agentSession(*psid)) {
    if (interceptAnswer(shared->watchClose(true)) != kRcOk) return kRcSystemError;
    intercept.inAgent = true;
    intercept.requestsSeen = shared->holders().closeRequests;
  }
  app.closeIntercept[*psid] = intercept;
  return kRcOk;
}

ReturnCode queryCloseIntercept(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  auto found = app.closeIntercept.find(*psid);
  if (found == app.closeIntercept.end()) return kRcNoPriorStart;
  if (!found->second.inAgent) return kRcOk;
  SharedSession* shared = app.agentSession(*psid);
  if (shared == nullptr) return kRcSessionStopped;
  const std::uint32_t requests = shared->holders().closeRequests;
  if (requests == found->second.requestsSeen) return kRcOk;
  found->second.requestsSeen = requests;
  return kRcHostUpdate;
}

ReturnCode stopCloseIntercept(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  auto found = app.closeIntercept.find(*psid);
  if (found == app.closeIntercept.end()) return kRcNoPriorStart;
  const bool inAgent = found->second.inAgent;
  app.closeIntercept.erase(found);
  if (SharedSession* shared = inAgent ? app.agentSession(*psid) : nullptr) {
    shared->watchClose(false);
  }
  return kRcOk;
}

}  // namespace ehllapi
