// The status line under the OIA: the session, the latest message (a key that was refused, a
// file written, why the connection ended) and how to reach the key help (or, while this
// terminal has taken the session over, the hand-back key). A text too long for one line is
// word-wrapped onto more, never cut.
//
//   statusLines({"tn3270://127.0.0.1:3270", "", false, false, false, "^a", "^a ?", "^a g"}, 80);
//   // {" tn3270://127.0.0.1:3270                                                keys: ^a ? "}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace term {

struct StatusInfo {
  std::string session;         // what the terminal shows
  std::string message;         // empty for none
  bool prefixPending = false;  // the prefix key was pressed, its next key is awaited
  bool takenHere = false;      // this terminal has taken the session over
  bool readOnly = false;       // this terminal only watches
  // How the key table names the keys the hint shows ("^a", "^a ?", "^a g").
  std::string prefixKey, helpKey, handBackKey;
};

// The key hint at the right: "keys: ^a ?", "^a and a key ...", "^a g hands back", after
// "read-only" for a terminal that only watches.
std::string keyHint(const StatusInfo& info);

// The lines, each exactly `width` characters, the hint at the right of the last.
std::vector<std::string> statusLines(const StatusInfo& info, uint16_t width);

// All of it in one text, for a line that holds it among other things: "session | message  hint".
std::string statusText(const StatusInfo& info);

}  // namespace term
