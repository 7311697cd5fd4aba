// The EHLLAPI state of the application (the process): its session parameters, the session
// table, the host connections it has opened, the host-connected PS, and what it has started
// (host notification, intercepts, window services). Connections in the process stay open
// across DISCONNECT_PS and CONNECT_PS and end with RESET_SYSTEM or the process; the use of a
// session the agent holds ends with DISCONNECT_PS, RESET_SYSTEM or the process.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ehllapi/position.h"
#include "ehllapi/return_codes.h"
#include "ehllapi/session_parms.h"
#include "ehllapi/shared_session.h"
#include "sessions/session_table.h"
#include "tn3270/session.h"

namespace ehllapi {

// A key or close intercept this program started: held in the agent when the session was
// shared then (the people at its terminals), else without an operator.
struct KeyIntercept {
  bool inAgent = false;
};
struct CloseIntercept {
  bool inAgent = false;
  std::uint32_t requestsSeen = 0;  // the agent's count of close requests at the last query
};

// START_COMM_NOTIFY's record: the session's connection as the last query saw it.
struct CommNotify {
  bool up = false;
  std::uint64_t opened = 0;  // connectionsOpened() then
};

struct HostNotify {
  char events = 'B';  // P presentation space, O OIA, B both
  std::uint64_t screenSeen = 0;
  std::uint64_t oiaSeen = 0;
};

// The window record of CONNECT_PM_SRVCS and its companions: no window system exists, so the
// record holds what the application set and gives it back. The names also show on the
// terminals of a shared session while this program uses it.
struct WindowRecord {
  std::int16_t x = 0, y = 0, width = 640, height = 480;
  std::uint32_t zOrder = 3;  // in front
  bool visible = true;
  bool active = true;
  std::uint16_t sizeState = 0x1000;  // restored (0x0400 minimized, 0x0800 maximized)
  std::string windowName;            // CHANGE_WINDOW_NAME's, empty for the session's own
  std::string switchName;            // CHANGE_SWITCH_NAME's, empty for the session's own
};

class Application {
 public:
  SessionParms parms;

  // The table, read once; a problem with it is reported on standard error once.
  const sessions::SessionTable& table();
  const sessions::SessionEntry* entry(char shortName);

  // A PSID from a data string: the letter in upper case, or the host-connected PS for a
  // blank or NUL; nothing when there is none.
  std::optional<char> psid(char byte) const;
  // The same, when the table names that session.
  std::optional<char> namedSession(char byte);

  char connected = 0;  // the host-connected PS, 0 when none

  // The live host connection of a session, or nullptr when it is not open or was lost. The
  // state it was judged by goes to *shot when asked for (one consistent copy per call).
  HostSession* live(char shortName, tn3270::Snapshot* shot = nullptr);
  // The same judged by the image's state alone, which goes to *head: for the functions that
  // need nothing else (the cursor, the keyboard, the update counters), as a shared session
  // reads it without decoding the screen.
  HostSession* live(char shortName, tn3270::ImageHeader* head);
  // The live session as the agent holds it, for the functions that reach the people at its
  // terminals; nullptr when it is not open, was lost, or is a session in this process.
  SharedSession* agentSession(char shortName);
  // True when the session was opened and its connection has ended since: its host closed it,
  // or the agent that held it has gone.
  bool ended(char shortName);
  // How many host connections of the session this program has opened (or joined): a new one
  // is a connection that came up.
  std::uint64_t connectionsOpened(char shortName) const;
  // The host-connected PS's live connection; *rc gets 1 when there is none.
  HostSession* connectedSession(ReturnCode* rc, tn3270::Snapshot* shot = nullptr);
  HostSession* connectedSession(ReturnCode* rc, tn3270::ImageHeader* head);
  // Opens the session's host connection when it is not open (or was lost): in this process,
  // or by joining it in the session agent (ehllapi/shared_session.h).
  ReturnCode open(char shortName, HostSession** session);
  // Ends this program's use of a session the agent holds (its claims and intercepts with it);
  // a session in this process stays open. The PS lock ends with the use of either.
  void endUse(char shortName);
  // Switches the session's trace as TRON or TROFF asked (nothing until either was given); 9
  // when the trace file cannot be opened. Without a trace file of its own a session traces
  // to talvor-X.trc in the current directory, X its short name. A shared session traces in
  // the agent, as its table line says.
  ReturnCode applyTraceMode(char shortName, HostSession& session);

  // The size a session has now, or the configured size of its model when it is not open.
  ScreenGeometry geometry(char shortName);
  ScreenGeometry configuredGeometry(const sessions::SessionEntry& entry) const;

  std::map<char, HostNotify> hostNotify;
  std::map<char, CommNotify> commNotify;
  std::set<char> psLocks;  // LOCK_PS_API held
  std::map<char, CloseIntercept> closeIntercept;
  std::map<char, KeyIntercept> keyIntercept;
  std::map<char, WindowRecord> windows;  // connected for window services

  // RESET_SYSTEM: parameters to their defaults, disconnected, everything started stopped,
  // host connections closed; the session table is read again at its next use.
  void reset();

 private:
  std::optional<sessions::SessionTable> table_;
  std::map<char, std::unique_ptr<HostSession>> sessions_;
  std::set<char> lossReported_;
  std::map<char, std::uint64_t> connectionsOpened_;  // not reset: it only grows
};

Application& application();

}  // namespace ehllapi
