// START_KEY_INTERCEPT, GET_KEY, POST_INTERCEPT_STATUS, STOP_KEY_INTERCEPT. On a session the
// agent holds, the intercept is held there: the keys people type at the session's terminals
// go to this program's queue instead of the host, and a rejected key rings their bell. A
// session in this process has no operator: its intercept is bookkeeping, and GET_KEY answers
// 25 (no key) at once in every wait mode rather than wait for a key that cannot come.
#include <algorithm>
#include <cstring>

#include "ehllapi/functions.h"
#include "ehllapi/keystrokes.h"
#include "ehllapi/shared_session.h"
#include "ehllapi/waits.h"
#include "sessions/report.h"

namespace ehllapi {
namespace {

constexpr std::size_t kKeyRecord = 8;  // PSID, type, and six bytes of key
// How often a wait for a key looks whether the agent and the session are still there.
constexpr std::chrono::milliseconds kKeyCheck{200};

// The next key, waiting as the wait mode says: TWAIT up to 60 s, LWAIT up to the hard limit
// (said on standard error), NWAIT not at all. Nothing when the agent or the session has gone.
std::optional<sessions::agent::InterceptedKey> waitForKey(SharedSession& session, WaitMode mode) {
  const std::chrono::milliseconds limit = mode == WaitMode::Long ? kLongWait : kTimedWait;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The change count before the question: a key queued after it wakes the wait at once.
    const std::uint32_t seen = session.region().changes();
    std::optional<sessions::agent::InterceptedKey> key = session.nextKey();
    if (!key || key->result != sessions::agent::KeyResult::Empty || mode == WaitMode::None)
      return key;
    if (session.header().connection == tn3270::ConnectionState::Disconnected) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      if (mode == WaitMode::Long)
        sessions::reportProblem("GET_KEY (LWAIT) gave up after 10 minutes");
      return key;
    }
    session.region().waitForChange(seen, static_cast<int>(std::min(left, kKeyCheck).count()));
  }
}

}  // namespace

ReturnCode startKeyIntercept(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  char option = call.byte(1);
  if (option != 'D' && option != 'L') return kRcBadParameter;
  // The length word is the queue the program grants, three bytes a key.
  if (call.length < sessions::agent::kMinKeyQueueBytes) return kRcBadParameter;
  KeyIntercept intercept;
  if (SharedSession* session = app.agentSession(*psid)) {
    sessions::Reply r = session->interceptKeys(option == 'L', call.length);
    if (!r.ok()) {
      sessions::reportProblem(std::string("session ") + *psid + ": " +
                              (r.heard == sessions::Heard::Other ? "" : r.reason));
      return kRcSystemError;
    }
    intercept.inAgent = true;
  }
  app.keyIntercept[*psid] = intercept;
  return kRcOk;
}

ReturnCode getKey(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  auto found = app.keyIntercept.find(*psid);
  if (found == app.keyIntercept.end()) return kRcNoPriorStart;
  if (call.capacity < kKeyRecord) return kRcBadParameter;
  if (!found->second.inAgent) return kRcNoKeys;
  SharedSession* session = app.agentSession(*psid);
  if (session == nullptr) return kRcNotConnected;
  std::optional<sessions::agent::InterceptedKey> key = waitForKey(*session, app.parms.wait);
  if (!key) {
    app.live(*psid);  // reports a lost connection
    return kRcSystemError;
  }
  switch (key->result) {
    case sessions::agent::KeyResult::Empty:
      return kRcNoKeys;
    case sessions::agent::KeyResult::NotIntercepting:
      app.keyIntercept.erase(found);
      return kRcNoPriorStart;
    case sessions::agent::KeyResult::Overflowed:
    case sessions::agent::KeyResult::Key:
      break;
  }
  std::optional<KeyText> text;
  if (key->result == sessions::agent::KeyResult::Overflowed) {
    // OS/2's EHLLAPI names the lost keys with the overrun mnemonic.
    text = KeyText{'M', {app.parms.escape, '/'}};
  } else {
    const Keystroke typed =
        key->isCharacter ? characterKey(static_cast<char>(key->character)) : specialKey(key->key);
    text = formatKeystroke(typed, app.parms.escape);
  }
  if (!text) return kRcUndefinedKey;
  std::memset(call.data, 0, kKeyRecord);
  call.data[0] = *psid;
  call.data[1] = text->type;
  std::memcpy(call.data + 2, text->text.data(), std::min<std::size_t>(text->text.size(), 6));
  return key->result == sessions::agent::KeyResult::Overflowed ? kRcQueueOverflow : kRcOk;
}

ReturnCode postInterceptStatus(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  char status = call.byte(1);
  if (status != 'A' && status != 'R') return kRcBadParameter;
  auto found = app.keyIntercept.find(*psid);
  if (found == app.keyIntercept.end()) return kRcNoPriorStart;
  if (!found->second.inAgent) return kRcOk;
  SharedSession* session = app.agentSession(*psid);
  if (session == nullptr) return kRcNotConnected;
  return interceptAnswer(session->postIntercept(status == 'A'));
}

ReturnCode stopKeyIntercept(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  auto found = app.keyIntercept.find(*psid);
  if (found == app.keyIntercept.end()) return kRcNoPriorStart;
  const bool inAgent = found->second.inAgent;
  app.keyIntercept.erase(found);
  if (SharedSession* session = inAgent ? app.agentSession(*psid) : nullptr) {
    session->claim(sessions::agent::ClaimKind::KeyIntercept, false);
  }
  return kRcOk;
}

}  // namespace ehllapi
