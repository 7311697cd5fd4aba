// Opening the session again after its connection has ended: at the reconnect key, and with
// --reconnect on its own as ReconnectPlan says, unless someone ended it on purpose (a close,
// a detach, the agent's end). It follows the connection through the states drawn and says
// what happened in the status line's words.
//
//   Reconnector again(port, options.reconnect, "^a o");
//   if (std::optional<std::string> ended = again.observe(state.snapshot.oia, now)) show(*ended);
//   if (again.due(now)) again.attempt(now, &message);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "term/reconnect_plan.h"
#include "term/term_session.h"
#include "tn3270/oia.h"

namespace term {

class Reconnector {
 public:
  // keyLabel names the reconnect key in messages ("^a o").
  Reconnector(TermSession& port, bool automatic, std::string keyLabel)
      : port_(port), plan_(automatic), automatic_(automatic), keyLabel_(std::move(keyLabel)) {}

  // The state just read. When the connection has just ended: why, and what comes next.
  // A connection made again elsewhere (another terminal on a shared session) ends the plan.
  std::optional<std::string> observe(const tn3270::Oia& oia, int64_t nowMs);
  bool due(int64_t nowMs) const { return plan_.due(nowMs); }
  int msUntilDue(int64_t nowMs) const { return plan_.msUntilDue(nowMs); }
  // One try now; true when the session is open again. *message says how it went.
  bool attempt(int64_t nowMs, std::string* message);
  // What opens the session again: "(^a o opens it again)", or, while a try is planned, when
  // it comes.
  std::string whatNext() const;

 private:
  TermSession& port_;
  ReconnectPlan plan_;
  bool automatic_;
  std::string keyLabel_;
  bool lost_ = false;
};

}  // namespace term
