// The agent's log: what it does and why it ends, so that a user whose agent has gone can find
// out why. Under systemd (standard error is the journal) each record goes to the journal, its
// priority as a "<N>" prefix; otherwise to agent.log in the user's state folder, private
// (0600) and rotated to agent.log.old past 1 MiB, with warnings and errors also on standard
// error as "talvor-agent: TEXT". Called from the agent's loop thread only.
//
//   agent::openLog();
//   agent::log(agent::LogPriority::Info, "session A opened: tn3270://mvs:23");
//   agent::noteConnection('A', hosted.connected());   // each round: says when a host is lost
#pragma once

#include <string>
#include <string_view>

namespace agent {

// The journal's (syslog's) priorities.
enum class LogPriority : int { Error = 3, Warning = 4, Notice = 5, Info = 6 };

// $XDG_STATE_HOME/talvor/agent.log (an absolute XDG_STATE_HOME only), else
// HOME/.local/state/talvor/agent.log; "" without an absolute home. An agent of another name
// than the default keeps agent-NAME.log there.
std::string agentLogPath(const char* xdgStateHome, const char* home, std::string_view name);
// The same for this process's environment and agent name.
std::string agentLogPath();

// One record as the journal takes it on standard error, and as the file keeps it.
std::string journalRecord(LogPriority priority, std::string_view text);
std::string fileRecord(std::string_view stamp, long pid, std::string_view text);

// "talvor[4123]", the program's name made safe to print.
std::string processLabel(std::string_view program, long pid);

// Where a table line's session is, its third word ("tn3270s://mvs:992"): a log names no
// option, since an option may hold a password.
std::string sessionWhere(std::string_view tableLine);

// Chooses where the records go. A file that cannot be opened is said on standard error, and
// the records then go there alone.
void openLog();
void log(LogPriority priority, const std::string& text);

// Told each round whether a session's host connection is up: a connection that goes down
// without a close asked of the agent (closedOnPurpose) is logged as lost.
void noteConnection(char session, bool connected);
void closedOnPurpose(char session);

}  // namespace agent
