// CONNECT_PS, DISCONNECT_PS, SET_SESSION_PARMS, RESERVE, RELEASE, RESET_SYSTEM.
#include "ehllapi/functions.h"

#include <cctype>

#include "ehllapi/shared_session.h"

namespace ehllapi {

ReturnCode connectPs(Application& app, Call& call) {
  char letter = call.byte(0);
  if (!std::isalpha(static_cast<unsigned char>(letter))) return kRcNotConnected;
  char shortName = char(std::toupper(static_cast<unsigned char>(letter)));
  // A shared session this program has joined already takes the sharing options set since; when
  // the others' options forbid them, nothing changes (11).
  if (SharedSession* joined = app.agentSession(shortName)) {
    if (ReturnCode rc = reclaim(*joined, app.parms); rc != kRcOk) return rc;
  }
  // Connecting to another session ends the use of a shared one (and its RESERVE).
  if (app.connected != 0 && app.connected != shortName) app.endUse(app.connected);
  HostSession* session = nullptr;
  ReturnCode rc = app.open(shortName, &session);
  if (rc != kRcOk) return rc;
  // A connection lost since it was opened (or before this call) is reported as a failure,
  // not as a keyboard state.
  tn3270::ImageHeader head;
  if (app.live(shortName, &head) == nullptr) return kRcSystemError;
  rc = app.applyTraceMode(shortName, *session);
  if (rc != kRcOk) return rc;
  app.connected = shortName;
  // While a person has taken the session over its keyboard is not the program's.
  return session->takenOver() ? kRcInhibited : keyboardState(head.lock);
}

ReturnCode disconnectPs(Application& app, Call&) {
  if (app.connected == 0) return kRcNotConnected;
  app.endUse(app.connected);
  app.connected = 0;
  return kRcOk;
}

ReturnCode setSessionParms(Application& app, Call& call) {
  if (call.length > call.capacity) return kRcBadParameter;
  OptionsResult result = applySessionOptions(app.parms, std::string_view(call.data, call.length));
  // TRON and TROFF act on the connected session at once, as on those connected later.
  if (HostSession* session = app.connected != 0 ? app.live(app.connected) : nullptr) {
    if (app.applyTraceMode(app.connected, *session) != kRcOk) return kRcSystemError;
  }
  if (result.allValid) return kRcOk;
  call.length = std::uint16_t(result.validPrefix);
  return kRcBadParameter;
}

// RESERVE holds the operator keyboard: of nobody in the process, of the people at the
// agent's terminals for a shared session.
ReturnCode reserve(Application& app, Call&) {
  ReturnCode rc = kRcOk;
  HostSession* session = app.connectedSession(&rc);
  return session == nullptr ? rc : claim(*session, sessions::agent::ClaimKind::Reserve, true);
}

ReturnCode release(Application& app, Call&) {
  ReturnCode rc = kRcOk;
  HostSession* session = app.connectedSession(&rc);
  return session == nullptr ? rc : claim(*session, sessions::agent::ClaimKind::Reserve, false);
}

ReturnCode resetSystem(Application& app, Call&) {
  app.reset();
  return kRcOk;
}

}  // namespace ehllapi
