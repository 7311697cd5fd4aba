// The wait while an IND$FILE transfer runs: from the Enter that started the command until the
// host's closing message, a cancel, a lost connection, or a host that stops answering. It
// writes a progress line for every 256 KiB unless it is quiet, and cancels the transfer when
// its time-out has passed.
//
//   session.attachTransfer(&ft);
//   ... type the IND$FILE command and press Enter ...
//   TransferWait w = waitForTransfer(session, ft, transferTimeout(parms.transferTimeout),
//                                    parms.quiet, true);
//   if (w.ending == TransferEnding::Finished) ... ft.outcome() ...
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "sessions/transfer_ending.h"
#include "tn3270/file_transfer.h"
#include "tn3270/session.h"

namespace sessions {

struct TransferWait {
  TransferEnding ending = TransferEnding::NotStarted;
  // Times the wait for the session returned: each one is the waiting thread woken to look
  // at the transfer.
  std::uint64_t wakeUps = 0;
};

// TIMEOUT=c of SET_SESSION_PARMS: 1..9 half minutes, J..N five to seven minutes in half
// minutes; zero (none) for 0 and every other code.
std::chrono::seconds transferTimeout(char timeoutCode);

// How long a transfer may take: its TIMEOUT=c, or without one the time a silent host is given.
std::chrono::seconds transferLimit(char timeoutCode);

// ft is attached to the session and its command has been sent. timeout: zero for none. quiet:
// no progress lines. upload names the progress lines ("bytes sent" or "bytes received"). A
// cancel asked for (set before the session's cancelTransfer(), which wakes the wait) ends the
// wait as the timeout does.
TransferWait waitForTransfer(tn3270::Session& session, tn3270::FileTransfer& ft,
                             std::chrono::seconds timeout, bool quiet, bool upload,
                             const std::atomic<bool>* cancelAsked = nullptr);

}  // namespace sessions
