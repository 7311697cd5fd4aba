#include "sessions/transfer_wait.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "sessions/report.h"

namespace sessions {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kProgressStep = 256 * 1024;
// With no TIMEOUT a transfer still ends when the host stays silent this long.
constexpr std::chrono::minutes kSilenceLimit{10};
// A host that gives the keyboard back without starting the transfer has not run IND$FILE
// (an unknown command, a message); it has this long to start after all.
constexpr std::chrono::seconds kStartGrace{10};
// After a cancel, how long the host has to end the exchange.
constexpr std::chrono::seconds kCancelGrace{10};

// What the wait for the host saw, copied under the session's lock.
struct Progress {
  bool finished = false;
  bool idle = false;  // the host gave the keyboard back and has not started the transfer
  std::uint64_t bytes = 0;
  std::uint64_t fields = 0;
};

// Asks the host to stop, and gives it time to end the exchange and repaint. A transfer that
// was already past its data (the host's message under way) ends as it was.
TransferEnding cancel(tn3270::Session& session, tn3270::FileTransfer& ft) {
  session.cancelTransfer();
  bool done = false, cancelled = false;
  session.waitUntil(
      [&](const tn3270::Snapshot&) {
        done = ft.finished();
        cancelled = ft.outcome().cancelled;
        return done;
      },
      kCancelGrace);
  return done && !cancelled ? TransferEnding::Finished : TransferEnding::TimedOut;
}

}  // namespace

std::chrono::seconds transferTimeout(char timeoutCode) {
  if (timeoutCode >= '1' && timeoutCode <= '9')
    return std::chrono::seconds(30 * (timeoutCode - '0'));
  if (timeoutCode >= 'J' && timeoutCode <= 'N') {
    return std::chrono::seconds(300 + 30 * (timeoutCode - 'J'));
  }
  return std::chrono::seconds(0);
}

std::chrono::seconds transferLimit(char timeoutCode) {
  const std::chrono::seconds limit = transferTimeout(timeoutCode);
  return limit.count() > 0 ? limit : std::chrono::seconds(kSilenceLimit);
}

TransferWait waitForTransfer(tn3270::Session& session, tn3270::FileTransfer& ft,
                             std::chrono::seconds timeout, bool quiet, bool upload,
                             const std::atomic<bool>* cancelAsked) {
  Clock::time_point deadline =
      timeout.count() > 0 ? Clock::now() + timeout : Clock::time_point::max();
  Clock::time_point heard = Clock::now();
  Clock::time_point startBy = Clock::time_point::max();
  Progress seen;
  // The byte count that wakes the wait next. It moves on past every mark reached, reported
  // or not: a mark left behind would hold the wait's condition true and make it spin.
  std::uint64_t nextMark = kProgressStep;
  std::uint64_t wakeUps = 0;
  auto asked = [cancelAsked] { return cancelAsked != nullptr && cancelAsked->load(); };
  while (true) {
    Clock::time_point until = std::min({deadline, heard + kSilenceLimit, startBy});
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    Progress now;
    // Fields that come are not worth waking for: the silence limit looks at them when it
    // is reached, and a host still sending then has until one more limit from that moment.
    tn3270::WaitResult w = session.waitForState(
        [&](const tn3270::ImageHeader& h) {
          now = {ft.finished(), !ft.started() && h.lock == tn3270::Lock::None,
                 ft.bytesTransferred(), ft.fieldsHandled()};
          return now.finished || now.bytes >= nextMark || now.idle != seen.idle || asked();
        },
        std::max(left, std::chrono::milliseconds(0)));
    ++wakeUps;
    if (now.fields != seen.fields) heard = Clock::now();
    if (now.idle && !seen.idle) startBy = Clock::now() + kStartGrace;
    if (!now.idle) startBy = Clock::time_point::max();
    seen = now;
    if (seen.bytes >= nextMark) {
      if (!quiet) {
        reportProgress(std::to_string(seen.bytes) + (upload ? " bytes sent" : " bytes received"));
      }
      while (nextMark <= seen.bytes) nextMark += kProgressStep;
    }
    if (seen.finished) return {TransferEnding::Finished, wakeUps};
    if (asked()) return {cancel(session, ft), wakeUps};
    if (w == tn3270::WaitResult::Disconnected) return {TransferEnding::Disconnected, wakeUps};
    if (w != tn3270::WaitResult::TimedOut) continue;
    // Which of the three limits was reached: the one the wait was given.
    if (until == startBy && seen.idle) return {TransferEnding::Refused, wakeUps};
    if (until == heard + kSilenceLimit && until != deadline) {
      return {TransferEnding::Silent, wakeUps};
    }
    if (until == deadline) return {cancel(session, ft), wakeUps};
  }
}

}  // namespace sessions
