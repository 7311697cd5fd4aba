// START_HOST_NOTIFY, QUERY_HOST_UPDATE, STOP_HOST_NOTIFY. There are no semaphores or window
// messages to post: host updates are polled with QUERY_HOST_UPDATE and end an IPAUSE; the
// asynchronous option byte is accepted and has no effect.
#include "ehllapi/functions.h"

namespace ehllapi {
namespace {

struct Counters {
  std::uint64_t screen = 0;
  std::uint64_t oia = 0;
};

Counters counters(Application& app, char psid) {
  tn3270::ImageHeader head;
  if (app.live(psid, &head) == nullptr) return {};
  return {head.screenUpdates, head.oiaUpdates};
}

}  // namespace

ReturnCode startHostNotify(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  char events = call.byte(1);
  if (events != 'P' && events != 'O' && events != 'B') return kRcBadParameter;
  Counters now = counters(app, *psid);
  app.hostNotify[*psid] = HostNotify{events, now.screen, now.oia};
  return kRcOk;
}

ReturnCode queryHostUpdate(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  auto found = app.hostNotify.find(*psid);
  if (found == app.hostNotify.end()) return kRcNoPriorStart;
  // One look at the header gives both whether the connection is up and its counters.
  tn3270::ImageHeader head;
  const bool up = app.live(*psid, &head) != nullptr;
  // Updates of a connection that has ended no longer come.
  if (!up && app.ended(*psid)) return kRcNotConnected;
  HostNotify& notify = found->second;
  const Counters now = up ? Counters{head.screenUpdates, head.oiaUpdates} : Counters{};
  // A connection opened again starts its counters afresh.
  if (now.screen < notify.screenSeen || now.oia < notify.oiaSeen)
    notify.screenSeen = notify.oiaSeen = 0;
  bool screen = notify.events != 'O' && now.screen > notify.screenSeen;
  bool oia = notify.events != 'P' && now.oia > notify.oiaSeen;
  notify.screenSeen = now.screen;
  notify.oiaSeen = now.oia;
  if (screen && oia) return kRcPsAndOiaUpdated;
  if (screen) return kRcPsUpdated;
  if (oia) return kRcOiaUpdated;
  return kRcOk;
}

ReturnCode stopHostNotify(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  return app.hostNotify.erase(*psid) == 1 ? kRcOk : kRcNoPriorStart;
}

}  // namespace ehllapi
