// What the agent knows of one shared session beyond its host connection: who holds RESERVE,
// the key intercept and the take-over, the window names programs gave it, and what the
// people at its terminals did for the programs. Each sharing rule is a method that takes the
// client asking as plain data and answers as the client is to be answered; nothing here
// touches a socket, so the rules are tested directly.
//
//   agent::SessionState state('A');
//   state.claim(program, Claim{ClaimKind::Reserve, true});   // Answer{Ok}
//   state.inputHeld(terminal);                               // Answer{Reserved, ...}
//   state.takeOver(terminal, true);                          // ends the RESERVE
//   state.inputHeld(program);                                // Answer{TakenOver, ...}
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "agent/key_queue.h"
#include "agent/protocol_names.h"
#include "agent/window_names.h"
#include "sessions/protocol.h"
#include "sessions/region.h"

namespace agent {

// A client as the rules see it.
struct Party {
  int id = -1;  // its connection, the same for as long as it stays
  std::uint32_t pid = 0;
  std::string program;
  Role role = Role::Program;
  Sharing sharing = kDefaultSharing;
  std::string key;  // KEY$ key, empty for none
  bool readOnly = false;
  // "talvor[4123]", for the reasons of refusals.
  std::string name() const { return program + "[" + std::to_string(pid) + "]"; }
};

class SessionState {
 public:
  explicit SessionState(char session) : session_(session) {}

  // Why the sharing rules forbid a program's connect among the programs attached to the
  // session already (others, the caller left out), or nothing. People's terminals and
  // control clients are no party of the rules.
  static std::optional<Answer> connectRefusal(const Party& caller, const Attach& request,
                                              std::span<const Party> others);

  // RESERVE on or off, or the key intercept off (it starts with interceptKeys).
  Answer claim(const Party& caller, const Claim& request);
  // A terminal that may write takes the keyboard from the programs (ending any RESERVE), or
  // hands it back.
  Answer takeOver(const Party& caller, bool held);
  // Why the caller's input may not reach the host now, or nothing when it may.
  std::optional<Answer> inputHeld(const Party& caller) const;

  // START_KEY_INTERCEPT: the keys typed at the terminals go to the caller's queue.
  Answer interceptKeys(const Party& caller, const InterceptKeys& request);
  // GET_KEY: the oldest key of the caller's queue.
  InterceptedKey nextKey(const Party& caller);
  // POST_INTERCEPT_STATUS: a rejected key is counted for the terminals' bell.
  Answer postIntercept(const Party& caller, bool accepted);
  // Whether a terminal's key goes to the intercepting program (true) instead of the host. A
  // key of the person who has taken the session over reaches the host.
  bool divertKey(const Party& caller, const Message& request);
  // START_CLOSE_INTERCEPT (held) and STOP_CLOSE_INTERCEPT.
  void watchClose(const Party& caller, bool held);
  // Why a terminal may not close the session now (programs intercept the close), after
  // counting the request for them; empty when it may.
  std::string closeHeld(const Party& caller);

  void nameWindow(const Party& caller, const WindowName& request);
  // The client has detached or gone: every claim, name and intercept it held ends.
  void release(int id);

  bool takenOver() const { return takeOver_.has_value(); }
  // What the region shows of this state; terminals is the count attached.
  RegionHolders holders(std::uint32_t terminals) const;
  // The listing's names of the session, and the marks of one of its clients (waiting: it
  // waits for a hand-back).
  void describe(ListedSession& entry) const;
  void describe(ClientEntry& entry, int id, bool waiting) const;

 private:
  static bool holds(const std::optional<Party>& holder, int id) {
    return holder && holder->id == id;
  }

  char session_;
  std::optional<Party> reserve_;
  std::optional<Party> intercept_;
  std::optional<Party> psLock_;    // LOCK_PS_API: the others' input waits outside
  std::optional<Party> takeOver_;  // the terminal that has taken the session over
  WindowNames windowNames_;
  std::optional<KeyQueue> keys_;              // while a program intercepts the keys
  std::map<int, std::string> closeWatchers_;  // id -> name of the programs watching the close
  std::uint32_t rejects_ = 0;
  std::uint32_t closeRequests_ = 0;
};

}  // namespace agent
