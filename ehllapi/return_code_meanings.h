// What a failed call's return code means, in words, with what to do about it where there is
// something to do: the text of the HLLAPERR line hllapiExplained writes. The meaning of a code
// depends on the function and on the state the call left behind (the session's keyboard, a
// host connection that ended), which the caller gathers.
//
//   FailureState state{.connected = 'A', .lockMarker = "X CLOCK"};
//   explainReturnCode(HLLAPI_SENDKEY, 4, state);
//   // "SENDKEY 4: not every key was sent: the keyboard is locked (X CLOCK): WAIT (4) waits
//   // for it"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ehllapi {

struct FailureState {
  char connected = 0;                // the host-connected PS, 0 when none
  bool hostLost = false;             // its host connection has ended
  std::string_view lockMarker = {};  // the OIA's marker ("X CLOCK", "X TAKEN"), empty when free
  bool tableBroken = false;          // the session table has errors
};

// "NAME CODE: meaning", or "function N CODE: ..." for a number the table does not hold.
std::string explainReturnCode(std::uint16_t function, std::uint16_t returnCode,
                              const FailureState& state);

}  // namespace ehllapi
