// SENDKEY, WAIT, PAUSE.
#include <string>
#include <thread>

#include "ehllapi/functions.h"
#include "ehllapi/keystrokes.h"
#include "ehllapi/waits.h"
#include "sessions/report.h"

namespace ehllapi {
namespace {

using tn3270::InputStatus;
using tn3270::Lock;
using tn3270::WaitResult;

// Compared with the raw string before parsing, so it counts characters and not keys: "@E" takes
// two of the 255.
constexpr std::size_t kMaxKeystrokes = 255;

// Keeps a lost connection and a busy host apart; any other refusal, such as typing into a
// protected field, becomes kRcInhibited through the default.
ReturnCode inputRc(InputStatus status) {
  switch (status) {
    case InputStatus::Ok:
      return kRcOk;
    case InputStatus::NotConnected:
      return kRcNotConnected;
    case InputStatus::Busy:
      return kRcBusy;
    default:
      return kRcInhibited;
  }
}

// Sends one step (a run of characters or one key); with RETRY a step refused because the
// host has the keyboard is sent again once the host gives it back.
InputStatus sendStep(HostSession& session, const std::vector<Keystroke>& keys, std::size_t at,
                     std::size_t end, bool retry) {
  for (;;) {
    InputStatus status;
    if (keys[at].isCharacter) {
      std::string run;
      for (std::size_t i = at; i < end; ++i) run.push_back(keys[i].character);
      status = session.type(run);
    } else {
      status = session.press(keys[at].key);
    }
    // A person who has taken the session over is not waited for again.
    if (status != InputStatus::Busy || !retry || session.takenOver()) return status;
    WaitResult waited = session.waitUntilUnlocked(kTimedWait);
    if (waited == WaitResult::Disconnected) return InputStatus::NotConnected;
    if (waited == WaitResult::TimedOut) return status;
  }
}

// The mnemonic that starts at offset: the escape character and its letter, or four characters
// for an Alt or Shift one (@A@x, @S@x).
std::string mnemonicAt(std::string_view text, std::size_t offset, char escape) {
  // Four characters are taken when offset + 3 is inside the text, so "@A@?" is quoted whole.
  // Otherwise substr clamps at the end: a lone trailing "@" is quoted as "@".
  std::size_t length = 2;
  if (offset + 3 < text.size() && (text[offset + 1] == 'A' || text[offset + 1] == 'S') &&
      text[offset + 2] == escape)
    length = 4;
  return std::string(text.substr(offset, length));
}

}  // namespace

ReturnCode sendKey(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  HostSession* session = app.connectedSession(&rc);
  if (session == nullptr) return rc;
  std::optional<std::string_view> text = sourceString(call, app.parms);
  if (!text || text->empty() || text->size() > kMaxKeystrokes) return kRcBadParameter;
  KeystrokeParse parse = parseKeystrokes(*text, app.parms.escape);
  if (!parse.valid) {
    sessions::reportProblem(
        "SENDKEY: unknown mnemonic \"" + mnemonicAt(*text, parse.errorOffset, app.parms.escape) +
        "\" at offset " + std::to_string(parse.errorOffset) + "; nothing was sent");
    return kRcInhibited;
  }
  const std::vector<Keystroke>& keys = parse.keys;
  // Reset clears an operator error and insert mode and does nothing else: without either it
  // is not sent (on a shared session that is a round trip to the agent saved). It waits, as
  // every key does, for a person who has taken the session over to hand back.
  const tn3270::ImageHeader before = session->header();
  if (app.parms.autoReset && (before.lock == Lock::OperatorError || before.insertMode) &&
      session->press(Key::Reset) == InputStatus::Busy && session->takenOver())
    return kRcBusy;
  std::size_t at = 0;
  while (at < keys.size()) {
    std::size_t end = at + 1;
    if (keys[at].isCharacter) {
      while (end < keys.size() && keys[end].isCharacter) ++end;
    }
    InputStatus status = sendStep(*session, keys, at, end, app.parms.retry);
    if (status == InputStatus::NotConnected) app.live(app.connected);  // reports the loss
    if (status != InputStatus::Ok) return inputRc(status);
    bool pressedKey = !keys[at].isCharacter;
    at = end;
    // A key that gave the keyboard to the host: the rest waits until the host gives it back.
    if (pressedKey && at < keys.size() && keyboardState(session->header().lock) == kRcBusy) {
      WaitResult waited = session->waitUntilUnlocked(kTimedWait);
      if (waited == WaitResult::Disconnected) {
        app.live(app.connected);  // reports the loss
        return kRcNotConnected;
      }
      if (waited == WaitResult::TimedOut) return kRcBusy;
    }
  }
  return kRcOk;
}

ReturnCode wait(Application& app, Call&) {
  ReturnCode rc = kRcOk;
  HostSession* session = app.connectedSession(&rc);
  if (session == nullptr) return rc;
  if (app.parms.wait != WaitMode::None) {
    // An operator error ends the wait at once: only Reset clears it, not the host.
    auto settled = [](const tn3270::Snapshot& shot) {
      return shot.oia.lock == Lock::None || shot.oia.lock == Lock::OperatorError;
    };
    bool timed = app.parms.wait == WaitMode::Timed;
    WaitResult waited = session->waitUntil(settled, timed ? kTimedWait : kLongWait);
    if (waited == WaitResult::Disconnected) {
      app.live(app.connected);  // reports the loss
      return kRcNotConnected;
    }
    if (waited == WaitResult::TimedOut) {
      if (!timed)
        sessions::reportProblem(
            "WAIT (LWAIT) gave up after 10 minutes with the keyboard still locked");
      return kRcBusy;
    }
  }
  const tn3270::ImageHeader head = session->header();
  if (head.connection == tn3270::ConnectionState::Disconnected) return kRcNotConnected;
  return keyboardState(head.lock);
}

ReturnCode pause(Application& app, Call& call) {
  constexpr unsigned kLongestPause = 2400;  // half-seconds
  unsigned halfSeconds = call.length;
  HostNotify* notify = nullptr;
  char notified = 0;
  if (app.parms.interruptiblePause && !app.hostNotify.empty()) {
    auto found = app.hostNotify.find(app.connected);
    if (found == app.hostNotify.end()) found = app.hostNotify.begin();
    notified = found->first;
    notify = &found->second;
    if (halfSeconds == 0) halfSeconds = kLongestPause;
  }
  auto duration = std::chrono::milliseconds(500) * halfSeconds;
  HostSession* session = notify != nullptr ? app.live(notified) : nullptr;
  if (session == nullptr) {
    // The end of the notified session's connection is its last update: no pause waits for one
    // that cannot come.
    if (notify != nullptr && app.ended(notified)) return kRcHostUpdate;
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
    return kRcOk;
  }
  const HostNotify seen = *notify;
  auto updated = [seen](const tn3270::Snapshot& shot) {
    bool screen = seen.events != 'O' && shot.screenUpdates > seen.screenSeen;
    bool oia = seen.events != 'P' && shot.oiaUpdates > seen.oiaSeen;
    return screen || oia;
  };
  WaitResult waited = session->waitUntil(updated, duration);
  return waited == WaitResult::TimedOut ? kRcOk : kRcHostUpdate;
}

}  // namespace ehllapi
