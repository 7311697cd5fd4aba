// How the wait for an IND$FILE transfer ended: in the program's own process, or in the agent,
// which carries it to the program in TransferDone.
#pragma once

#include <cstdint>

namespace sessions {

enum class TransferEnding : std::uint8_t {
  NotStarted,    // the command could not be typed (the wait never began)
  Refused,       // the host gave the keyboard back and did not start the transfer
  Finished,      // the host's closing message has come
  Disconnected,  // the connection ended
  TimedOut,      // TIMEOUT passed; the transfer was cancelled
  Silent,        // the host stopped answering
};
// The last ending, for the codec's range check.
constexpr TransferEnding lastOf(TransferEnding) {
  return TransferEnding::Silent;
}

}  // namespace sessions
