// What the terminal works on: a host session of its own, or a session the agent holds, as a
// sessions::HostSession. This adds what the terminal makes of it: the title and the status
// line's words, the bell counted from the attach, and opening the session again after its
// connection has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sessions/host_session.h"
#include "tn3270/snapshot.h"

namespace term {

// The session's state with what the agent adds about its programs.
struct TermState {
  tn3270::Snapshot snapshot;
  uint32_t reservePid = 0;    // a program holds RESERVE
  uint32_t interceptPid = 0;  // a program intercepts the keys
  std::string title;          // the terminal's title (UTF-8); empty: the title is left alone
  bool takenOver = false;     // a person has taken the session over from the programs
  bool takenHere = false;     // ... at this terminal
};

// How the terminal names its session: a shared one by its letter and long name, one of its own
// by where it goes.
struct SessionNaming {
  char shared = 0;  // the session's letter; 0 for a session of the terminal's own
  std::string longName;
  std::string where;
};

class TermSession {
 public:
  // Opens the session the same way again; nothing, with a reason, when it cannot.
  using Opener = std::function<std::unique_ptr<sessions::HostSession>(std::string* why)>;

  TermSession(std::unique_ptr<sessions::HostSession> session, SessionNaming naming, Opener reopen);
  ~TermSession();

  sessions::HostSession& session() { return *session_; }
  TermState state();
  // What the status line names: the session (a shared one by the switch name a program set)
  // and, for a shared one, the programs attached.
  std::string describe();
  // The programs attached to a shared session, as "talvor[4123], rexx[4200]"; empty when none
  // is, and for a session of its own.
  std::string programsUsing();
  // The reconnect key and --reconnect, after the connection has ended: a session of its own
  // connects again, a shared one attaches again on a link of its own (the agent, started again
  // when it has gone, opens the session when it is not open) before the old link goes. False
  // with a reason when it cannot; the state stays as it was.
  bool reopen(std::string* why);

 private:
  // The bell rings for what happens while the terminal watches, not for earlier alarms.
  void opened();

  std::unique_ptr<sessions::HostSession> session_;
  SessionNaming naming_;
  Opener reopen_;
  uint64_t alarmsAtOpen_ = 0;
  // Who held what, and the code page, in the state last read.
  sessions::agent::RegionHolders shownHolders_;
  const tn3270::CodePage* shownPage_ = &tn3270::defaultCodePage();
};

}  // namespace term
