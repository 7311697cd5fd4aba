// What the terminal works on: a host session of its own, or a session the agent holds. The
// loop reads the state, waits for changes on a descriptor, and sends keys; it does not know
// which of the two it has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tn3270/keys.h"
#include "tn3270/oia.h"
#include "tn3270/snapshot.h"

namespace term {

// The session's state with what the agent adds about its programs.
struct PortState {
  tn3270::Snapshot snapshot;
  uint32_t reservePid = 0;    // a program holds RESERVE
  uint32_t interceptPid = 0;  // a program intercepts the keys
  std::string title;          // the terminal's title (UTF-8); empty: the title is left alone
  bool takenOver = false;     // a person has taken the session over from the programs
  bool takenHere = false;     // ... at this terminal
};

class SessionPort {
 public:
  virtual ~SessionPort() = default;

  virtual PortState state() = 0;
  // Readable after the session has changed; drainChanges() empties it.
  virtual int changeFd() const = 0;
  virtual void drainChanges() = 0;
  // A descriptor whose hang-up says the session's holder has gone, for the loop to wait on
  // beside changeFd (-1: none).
  virtual int hangUpFd() const = 0;

  virtual tn3270::InputStatus press(tn3270::Key key) = 0;
  virtual tn3270::InputStatus type(std::string_view text) = 0;

  // True when keys are never sent (a read-only attach).
  virtual bool readOnly() const = 0;
  // What the status line names: the session (for a shared one by its switch name) and, for
  // a shared one, the programs attached.
  virtual std::string describe() = 0;

  // The programs attached to a shared session, as "talvor[4123], rexx[4200]"; empty when none
  // is, and for a session of its own.
  virtual std::string programsUsing() = 0;

  // The quit key: a session of its own ends; a shared one is left running, and the state
  // stays as it was last (the close key of a read-only terminal, which then goes on).
  virtual void leave() = 0;
  // The close key: the session ends, shared or not. False with a reason when it may not.
  virtual bool closeSession(std::string* why) = 0;
  // The take-over key (held) and the hand-back key: the person takes the keyboard from the
  // programs, or gives it back. False with a reason when it cannot be done.
  virtual bool takeOver(bool held, std::string* why) = 0;
  // The reconnect key and --reconnect, after the connection has ended: a session of its own
  // connects again, a shared one asks the agent to open it again. False with a reason when
  // it cannot; the state stays as it was.
  virtual bool reopen(std::string* why) = 0;
  // After the connection has ended: true when someone ended it on purpose (a close, a
  // detach, the agent's end), which --reconnect leaves alone.
  virtual bool endedOnPurpose() = 0;
};

}  // namespace term
