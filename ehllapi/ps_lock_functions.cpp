// LOCK_PS_API (60): one program locks a session's presentation space against the other
// programs' input. Only a session the agent shares has other programs: there the lock is a
// claim of the agent, which answers the others' input and transfers busy (4) while it is held.
// A session in this process has no other program to keep out: the lock is this program's own
// record. The lock ends at the unlock, a disconnect, a connect to another session, RESET_SYSTEM
// or the program's end.
#include <chrono>
#include <thread>

#include "ehllapi/functions.h"
#include "ehllapi/shared_session.h"

namespace ehllapi {
namespace {

constexpr std::uint16_t kLockLength = 3;
// A queued lock waits this long for the holder to unlock, as a write waits for a person's
// hand-back; then it answers as a refused one does.
constexpr std::chrono::seconds kQueueLimit = sessions::agent::kHandBackWait;
constexpr std::chrono::milliseconds kQueueLook{100};

}  // namespace

// +0 PSID, +1 L lock or U unlock, +2 with L: R to return at once when another program holds
// the lock, Q to wait for it.
ReturnCode lockPsApi(Application& app, Call& call) {
  if (call.length < kLockLength) return kRcBadParameter;
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  HostSession* session = app.live(*psid);
  if (session == nullptr) return kRcNotConnected;
  const char operation = call.byte(1), contention = call.byte(2);
  if (operation == 'U') {
    if (app.psLocks.erase(*psid) == 0) return kRcApiLocked;
    claim(*session, sessions::agent::ClaimKind::PsLock, false);
    return kRcOk;
  }
  if (operation != 'L' || (contention != 'R' && contention != 'Q')) return kRcBadParameter;
  if (app.psLocks.contains(*psid)) return kRcOk;
  const auto deadline = std::chrono::steady_clock::now() + kQueueLimit;
  for (;;) {
    const ReturnCode rc = claim(*session, sessions::agent::ClaimKind::PsLock, true);
    if (rc == kRcOk) {
      app.psLocks.insert(*psid);
      return kRcOk;
    }
    if (rc != kRcInhibited) return kRcSystemError;
    if (contention == 'R' || std::chrono::steady_clock::now() >= deadline) return kRcApiLocked;
    std::this_thread::sleep_for(kQueueLook);
  }
}

}  // namespace ehllapi
