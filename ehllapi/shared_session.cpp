#include "ehllapi/shared_session.h"

#include "sessions/report.h"

namespace ehllapi {
namespace {

std::string programName() {
  const char* name = program_invocation_short_name;
  return name != nullptr ? name : "?";
}

}  // namespace

ReturnCode joinShared(const sessions::SessionEntry& entry, const SessionParms& parms,
                      std::unique_ptr<HostSession>* joined) {
  joined->reset();
  sessions::Joined j = sessions::joinShared(
      entry, {sessions::agent::kProtocolVersion, sessions::agent::Role::Program, programName()},
      parms.sharing, parms.sharingKey);
  if (j.refused) return kRcUnavailable;
  if (!j.failure.empty()) {
    sessions::reportProblem(std::string("session ") + entry.shortName + ": " + j.failure);
    return kRcSystemError;
  }
  *joined = std::move(j.session);
  return kRcOk;
}

ReturnCode reclaim(SharedSession& session, const SessionParms& parms) {
  sessions::Reply r = session.reclaim(parms.sharing, parms.sharingKey);
  if (r.ok()) return kRcOk;
  sessions::reportProblem(std::string("session ") + session.attached().session + ": " + r.reason);
  return r.refused(sessions::agent::Status::Refused) ? kRcUnavailable : kRcSystemError;
}

ReturnCode claim(HostSession& session, sessions::agent::ClaimKind kind, bool held) {
  SharedSession* shared = session.agentSession();
  if (shared == nullptr) return kRcOk;
  sessions::Reply r = shared->claim(kind, held);
  if (r.heard != sessions::Heard::Answer) return kRcNotConnected;
  return r.ok() ? kRcOk : kRcInhibited;
}

ReturnCode nameWindow(HostSession& session, const sessions::agent::WindowName& name) {
  SharedSession* shared = session.agentSession();
  if (shared == nullptr) return kRcOk;
  return shared->nameWindow(name).ok() ? kRcOk : kRcSystemError;
}

ReturnCode interceptAnswer(const sessions::Reply& reply) {
  if (reply.heard != sessions::Heard::Answer) return kRcSystemError;
  return reply.ok() ? kRcOk : kRcNoPriorStart;
}

}  // namespace ehllapi
