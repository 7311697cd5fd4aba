// The status line under the OIA: the session, the latest message (a key that was refused, a
// file written, why the connection ended) and how to reach the key help (or, while this
// terminal has taken the session over, the hand-back key).
//
//   statusLine({"tn3270://127.0.0.1:3270", "", false, false, "^a", "^a ?", "^a g"}, 80);
//   // " tn3270://127.0.0.1:3270                                                  keys: ^a ?"
#pragma once

#include <cstdint>
#include <string>

namespace term {

struct StatusInfo {
  std::string session;         // what the terminal shows
  std::string message;         // empty for none
  bool prefixPending = false;  // the prefix key was pressed, its next key is awaited
  bool takenHere = false;      // this terminal has taken the session over
  // How the key table names the keys the hint shows ("^a", "^a ?", "^a g").
  std::string prefixKey, helpKey, handBackKey;
};

// Exactly `width` characters; the key hint stays whole, the rest is cut to fit.
std::string statusLine(const StatusInfo& info, uint16_t width);

}  // namespace term
