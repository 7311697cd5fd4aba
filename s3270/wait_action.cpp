#include "s3270/wait_action.h"

#include <strings.h>

#include <cstdlib>
#include <span>
#include <thread>

#include "s3270/wait_position.h"

namespace s3270 {

namespace {

using tn3270::ConnectionState;
using tn3270::Snapshot;
using tn3270::WaitResult;

bool in3270(ConnectionState s) {
  return s == ConnectionState::Tn3270 || s == ConnectionState::Tn3270eLuLu ||
         s == ConnectionState::Tn3270eSscpLu;
}

enum class Condition { InputField, NvtMode, Mode3270, Output, Seconds, Disconnect, Unlock };

struct ConditionName {
  const char* name;
  Condition condition;
};

// The conditions, in the order s3270's message lists them.
constexpr ConditionName kConditions[] = {
    {"InputField", Condition::InputField}, {"NVTMode", Condition::NvtMode},
    {"3270Mode", Condition::Mode3270},     {"Output", Condition::Output},
    {"Seconds", Condition::Seconds},       {"Disconnect", Condition::Disconnect},
    {"Unlock", Condition::Unlock},
};

const char kBadParameter[] =
    "Wait(): Parameter must be inputfield, nvtmode, 3270mode, output, seconds, disconnect or "
    "unlock";
const char kBadCount[] = "Too many arguments to Wait ()or invalid timeout value";

void fail(Reply& reply, std::string text) {
  reply.data.push_back(std::move(text));
  reply.ok = false;
}

// Waits for a place on the screen to show the cursor, an input field or a text.
void waitForPosition(Emulator& em, const WaitPosition& place,
                     std::optional<std::chrono::milliseconds> timeout, Reply& reply) {
  HostLink* s = em.session();
  if (s == nullptr || !em.connected()) return fail(reply, "Wait(): Not connected");
  std::optional<uint16_t> address = waitAddress(place, s->snapshot().screen);
  if (!address) return fail(reply, std::string("Wait(): ") + place.name + ": Invalid position");
  WaitResult r =
      s->waitUntil([&](const Snapshot& shot) { return waitPositionHolds(place, *address, shot); },
                   timeout.value_or(std::chrono::hours(24 * 365)));
  if (r == WaitResult::Satisfied) return;
  fail(reply, r == WaitResult::TimedOut ? "Wait(): Timed out" : "Wait(): Not connected");
}

bool namesCondition(const std::string& word) {
  for (const ConditionName& c : kConditions)
    if (strcasecmp(c.name, word.c_str()) == 0) return true;
  std::string ignored;
  return parseWaitPosition(word, {}, &ignored).has_value();
}

}  // namespace

void waitAction(Emulator& em, const Action& a, Reply& reply) {
  std::span<const std::string> rest(a.args);
  std::optional<std::chrono::milliseconds> timeout;
  // A time-out comes first, where the first of several arguments names no condition.
  if (rest.size() >= 2 && !namesCondition(rest[0])) {
    char* end = nullptr;
    double seconds = std::strtod(rest[0].c_str(), &end);
    if (rest[0].empty() || *end != '\0' || seconds < 0 || seconds > 1e7)
      return fail(reply, kBadCount);
    timeout = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    rest = rest.subspan(1);
  }
  Condition condition = Condition::InputField;
  if (!rest.empty()) {
    std::string error;
    if (std::optional<WaitPosition> place = parseWaitPosition(rest[0], rest.subspan(1), &error))
      return error.empty() ? waitForPosition(em, *place, timeout, reply) : fail(reply, error);
    if (rest.size() > 1) return fail(reply, kBadCount);
    const ConditionName* found = nullptr;
    for (const ConditionName& c : kConditions)
      if (strcasecmp(c.name, rest[0].c_str()) == 0) found = &c;
    if (found == nullptr) return fail(reply, kBadParameter);
    condition = found->condition;
  }
  if (condition == Condition::Seconds) {
    if (!timeout) return fail(reply, kBadParameter);
    std::this_thread::sleep_for(*timeout);
    return;
  }
  HostLink* s = em.session();
  // With no host, these hold at once, as in s3270.
  bool holdsUnconnected = condition == Condition::Disconnect || condition == Condition::Unlock ||
                          condition == Condition::Output;
  if (holdsUnconnected && !em.connected()) return;
  if (s == nullptr || !em.connected()) return fail(reply, "Wait(): Not connected");
  uint64_t outputSeen = em.outputSeen;
  auto holds = [&](const Snapshot& shot) {
    const tn3270::Oia& oia = shot.oia;
    switch (condition) {
      case Condition::InputField:
      case Condition::Unlock:
        return in3270(oia.connection) && oia.lock == tn3270::Lock::None;
      case Condition::NvtMode:
        return oia.connection == ConnectionState::Nvt;
      case Condition::Mode3270:
        return in3270(oia.connection);
      case Condition::Output:
        return shot.screenUpdates > outputSeen;
      case Condition::Disconnect:
        return oia.connection == ConnectionState::Disconnected;
      case Condition::Seconds:
        break;
    }
    return false;
  };
  // Without a time-out the wait lasts until the condition holds or the connection ends.
  WaitResult r = s->waitUntil(holds, timeout.value_or(std::chrono::hours(24 * 365)));
  if (r == WaitResult::Satisfied) return;
  if (r == WaitResult::Disconnected && condition == Condition::Disconnect) return;
  fail(reply, r == WaitResult::TimedOut ? "Wait(): Timed out" : "Wait(): Not connected");
}

}  // namespace s3270
