// The wait while an IND$FILE transfer runs: from the Enter that started the command until the
// host's closing message, a cancel, a lost connection, or a host that stops answering. It
// writes a progress line for every 256 KiB unless QUIET is set, and cancels the transfer when
// its TIMEOUT has passed.
//
//   session.attachTransfer(&ft);
//   ... type the IND$FILE command and press Enter ...
//   TransferWait w = waitForTransfer(session, ft, parms, true);
//   if (w.ending == TransferEnding::Finished) ... ft.outcome() ...
#pragma once

#include <chrono>
#include <cstdint>

#include "ehllapi/session_parms.h"
#include "tn3270/file_transfer.h"
#include "tn3270/session.h"

namespace ehllapi {

// In the order of agent::TransferEnd, which carries it from the agent to a program.
enum class TransferEnding {
  NotStarted,    // the command could not be typed (the wait never began)
  Refused,       // the host gave the keyboard back and did not start the transfer
  Finished,      // the host's closing message has come
  Disconnected,  // the connection ended
  TimedOut,      // TIMEOUT passed; the transfer was cancelled
  Silent,        // the host stopped answering
};

struct TransferWait {
  TransferEnding ending = TransferEnding::NotStarted;
  // Times the wait for the session returned: each one is the waiting thread woken to look
  // at the transfer.
  std::uint64_t wakeUps = 0;
};

// How long a transfer may take: its TIMEOUT=c, or without one the time a silent host is given.
std::chrono::seconds transferLimit(char timeoutCode);

// ft is attached to the session and its command has been sent. upload names the progress
// lines ("bytes sent" or "bytes received").
TransferWait waitForTransfer(tn3270::Session& session, tn3270::FileTransfer& ft,
                             const SessionParms& parms, bool upload);

}  // namespace ehllapi
