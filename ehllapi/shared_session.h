// The session interface of the session layer as the EHLLAPI functions use it, and its answers
// in the functions' return codes: a session in this process (LocalSession) or one joined in the
// session agent (SharedSession).
#pragma once

#include <memory>

#include "ehllapi/return_codes.h"
#include "ehllapi/session_parms.h"
#include "sessions/shared_session.h"

namespace ehllapi {

using sessions::HostSession;
using sessions::LocalSession;
using sessions::SharedSession;

// Joins the session in the agent when it is to be shared (sessions::joinShared). kRcOk with
// *joined empty: the session stays in the process. kRcUnavailable when the sharing options
// forbid the connect; kRcSystemError, with a line on standard error, when the agent refuses or
// cannot be reached.
ReturnCode joinShared(const sessions::SessionEntry& entry, const SessionParms& parms,
                      std::unique_ptr<HostSession>* joined);

// CONNECT_PS again: this program's claim on the session takes the sharing options set since.
// kRcUnavailable, with a line on standard error, when the others' options forbid them: the
// claim stays as it was.
ReturnCode reclaim(SharedSession& session, const SessionParms& parms);

// RESERVE and the key intercept. In the process nobody else can hold them; in the agent one
// program at a time does (kRcInhibited while another holds it).
ReturnCode claim(HostSession& session, sessions::agent::ClaimKind kind, bool held);

// A name the program gives the session's window (or its reset), shown by the terminals
// attached to a shared session; kRcSystemError when the agent cannot be told.
ReturnCode nameWindow(HostSession& session, const sessions::agent::WindowName& name);

// An answer of the agent to the key or close intercept: kRcOk, kRcNoPriorStart when the agent
// refused, kRcSystemError when it did not answer.
ReturnCode interceptAnswer(const sessions::Reply& reply);

}  // namespace ehllapi
