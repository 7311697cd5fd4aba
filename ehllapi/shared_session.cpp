#include "ehllapi/shared_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "sessions/report.h"

namespace ehllapi {
namespace {

using tn3270::InputStatus;
using tn3270::WaitResult;

// How often a wait looks whether the agent is still there: its death wakes no futex.
constexpr std::chrono::milliseconds kAgentCheck{20};

std::string programName() {
  const char* name = program_invocation_short_name;
  return name != nullptr ? name : "?";
}

agent::Hello hello() {
  return {agent::kProtocolVersion, agent::Role::Program, programName()};
}

bool agentHolds(agent::Link& link, char session, std::string* error, bool* holds) {
  std::optional<agent::Message> answer = link.request(agent::List{}, error);
  if (!answer) return false;
  const agent::Listing* listing = std::get_if<agent::Listing>(&*answer);
  if (listing == nullptr) {
    *error = "talvor-agent answered a list with something else";
    return false;
  }
  *holds = std::any_of(listing->sessions.begin(), listing->sessions.end(),
                       [session](const agent::SessionEntry& s) { return s.session == session; });
  return true;
}

ReturnCode attach(std::unique_ptr<agent::Link> link, const sessions::SessionEntry& entry,
                  const SessionParms& parms, std::unique_ptr<HostSession>* joined) {
  const std::string who = std::string("session ") + entry.shortName + ": ";
  agent::Attach request{entry.shortName, entry.definition, entry.directory,
                        parms.sharing,   parms.sharingKey, false};
  std::string error;
  int region = -1;
  std::optional<agent::Message> answer = link->request(request, &error, &region);
  if (!answer) {
    sessions::reportProblem(who + error);
    return kRcSystemError;
  }
  const agent::Answer* a = std::get_if<agent::Answer>(&*answer);
  if (a == nullptr || a->status != agent::Status::Ok) {
    if (region >= 0) platform::closeFd(region);
    if (a != nullptr && a->status == agent::Status::Refused) return kRcUnavailable;
    sessions::reportProblem(who +
                            (a != nullptr ? a->reason : "talvor-agent answered an attach oddly"));
    return kRcSystemError;
  }
  auto session = std::make_unique<SharedSession>(std::move(link), std::move(request));
  if (region < 0 || !session->region().attach(region, session->linkFd(), &error)) {
    sessions::reportProblem(who + (region < 0 ? "talvor-agent sent no screen" : error));
    return kRcSystemError;
  }
  *joined = std::move(session);
  return kRcOk;
}

}  // namespace

ReturnCode joinShared(const sessions::SessionEntry& entry, const SessionParms& parms,
                      std::unique_ptr<HostSession>* joined) {
  joined->reset();
  if (const char* share = std::getenv("TALVOR_SHARE");
      share != nullptr && std::strcmp(share, "no") == 0)
    return kRcOk;
  const std::string who = std::string("session ") + entry.shortName + ": ";
  std::string error;
  bool noAgent = false;
  std::unique_ptr<agent::Link> link =
      agent::Link::connect(hello(), agent::Start::Never, &error, &noAgent);
  if (link) {
    bool holds = false;
    if (!agentHolds(*link, entry.shortName, &error, &holds)) {
      if (!entry.share) return kRcOk;
      sessions::reportProblem(who + error);
      return kRcSystemError;
    }
    if (!holds && !entry.share) return kRcOk;
    return attach(std::move(link), entry, parms, joined);
  }
  if (!entry.share) return kRcOk;  // no agent, or one that cannot be used: private as ever
  if (noAgent) link = agent::Link::connect(hello(), agent::Start::IfNone, &error);
  if (!link) {
    sessions::reportProblem(who + error);
    return kRcSystemError;
  }
  return attach(std::move(link), entry, parms, joined);
}

tn3270::Snapshot SharedSession::snapshot() const {
  agent::RegionState state;
  if (!agentAlive() || !readRegion(&state)) return lost();
  return std::move(state.snapshot);
}

// A header of nothing read is a disconnected one.
tn3270::ImageHeader SharedSession::header() const {
  if (!agentAlive()) return {};
  return copyText(0, {});
}

// The functions copy the text after they have judged the session by its header (or a
// snapshot): the look at the agent is theirs.
tn3270::ImageHeader SharedSession::copyText(std::uint16_t from, std::span<char> out) const {
  if (gone_) return {};
  std::optional<tn3270::ImageHeader> h = region_.copyText(from, out);
  gone_ = gone_ || !h;
  return h.value_or(tn3270::ImageHeader{});
}

tn3270::Snapshot SharedSession::lost() const {
  tn3270::Snapshot shot;
  shot.oia.disconnectReason = link_->goneReason();
  return shot;
}

bool SharedSession::agentAlive() const {
  if (gone_) return false;
  const std::int64_t now = platform::coarseMonotonicMs();
  if (now == lookedAt_) return true;
  lookedAt_ = now;
  return lookAtAgent();
}

bool SharedSession::lookAtAgent() const {
  gone_ = gone_ || !link_->alive();
  return !gone_;
}

bool SharedSession::readRegion(agent::RegionState* state) const {
  gone_ = gone_ || !region_.read(state);
  return !gone_;
}

WaitResult SharedSession::waitUntil(const std::function<bool(const tn3270::Snapshot&)>& condition,
                                    std::chrono::milliseconds timeout) {
  constexpr std::chrono::milliseconds kLongest = std::chrono::hours(24 * 365);
  const auto deadline = std::chrono::steady_clock::now() + std::min(timeout, kLongest);
  return waitForRegion(
      [&condition](const agent::RegionState& state) { return condition(state.snapshot); },
      deadline);
}

WaitResult SharedSession::waitForRegion(
    const std::function<bool(const agent::RegionState&)>& condition,
    std::chrono::steady_clock::time_point deadline) const {
  for (;;) {
    const std::uint32_t seen = region_.changes();
    agent::RegionState state;
    if (!lookAtAgent() || !readRegion(&state)) return WaitResult::Disconnected;
    if (condition(state)) return WaitResult::Satisfied;
    if (state.snapshot.oia.connection == tn3270::ConnectionState::Disconnected)
      return WaitResult::Disconnected;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return WaitResult::TimedOut;
    region_.waitForChange(seen, static_cast<int>(std::min(left, kAgentCheck).count()));
  }
}

bool SharedSession::takenOver() const {
  return holders().takenOver;
}

bool SharedSession::waitForHandBack(std::chrono::steady_clock::time_point deadline) const {
  return waitForRegion([](const agent::RegionState& state) { return !state.holders.takenOver; },
                       deadline) == WaitResult::Satisfied;
}

std::optional<agent::Message> SharedSession::write(const agent::Message& request,
                                                   std::string* error, int passFd, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + handBackLimit_;
  for (;;) {
    std::optional<agent::Message> answer = link_->request(request, error, nullptr, passFd, waitMs);
    const agent::Answer* a = answer ? std::get_if<agent::Answer>(&*answer) : nullptr;
    // The deadline also bounds the loop should the agent refuse with the flag already clear.
    if (a == nullptr || a->status != agent::Status::TakenOver ||
        std::chrono::steady_clock::now() >= deadline)
      return answer;
    if (!waitForHandBack(deadline)) {
      // The agent's death ends the wait as a failure, not as a keyboard still busy.
      if (lookAtAgent()) return answer;
      *error = link_->goneReason();
      return std::nullopt;
    }
  }
}

InputStatus SharedSession::input(const agent::Message& request) {
  // A program that only reads sends nothing.
  if (readOnly_) return InputStatus::Inhibited;
  std::string error;
  std::optional<agent::Message> answer = write(request, &error, -1, agent::Link::kAnswerWaitMs);
  if (!answer) return InputStatus::NotConnected;
  if (const agent::Typed* typed = std::get_if<agent::Typed>(&*answer)) return typed->status;
  // Still taken over when the limit passed: the keyboard was busy all along.
  const agent::Answer* a = std::get_if<agent::Answer>(&*answer);
  return a != nullptr && a->status == agent::Status::TakenOver ? InputStatus::Busy
                                                               : InputStatus::NotConnected;
}

InputStatus SharedSession::type(std::string_view text) {
  return input(agent::Type{std::string(text)});
}
InputStatus SharedSession::press(tn3270::Key key) {
  return input(agent::Press{key});
}
InputStatus SharedSession::moveCursor(std::uint16_t address) {
  return input(agent::MoveCursor{address});
}
InputStatus SharedSession::putText(std::uint16_t address, std::string_view text) {
  return input(agent::PutText{address, std::string(text), false});
}
InputStatus SharedSession::putField(std::uint16_t address, std::string_view text) {
  return input(agent::PutText{address, std::string(text), true});
}

std::optional<agent::TransferDone> SharedSession::remoteTransfer(const agent::Transfer& request,
                                                                 int fd, std::string* error) {
  // As long as the transfer runs: its own TIMEOUT, or the host's silence, ends it.
  std::optional<agent::Message> answer = write(request, error, fd, -1);
  if (!answer) return std::nullopt;
  if (const agent::TransferDone* done = std::get_if<agent::TransferDone>(&*answer)) return *done;
  const agent::Answer* a = std::get_if<agent::Answer>(&*answer);
  *error = a != nullptr ? a->reason : "talvor-agent answered a transfer oddly";
  return std::nullopt;
}

ReturnCode SharedSession::reclaim(const SessionParms& parms) {
  const std::string who = std::string("session ") + attached_.session + ": ";
  agent::Attach request = attached_;
  request.sharing = parms.sharing;
  request.key = parms.sharingKey;
  std::string error;
  std::optional<agent::Message> answer = link_->request(request, &error);
  const agent::Answer* a = answer ? std::get_if<agent::Answer>(&*answer) : nullptr;
  if (a != nullptr && a->status == agent::Status::Ok) {
    attached_ = std::move(request);
    readOnly_ = !agent::sharingWrites(attached_.sharing);
    return kRcOk;
  }
  sessions::reportProblem(who + (a != nullptr ? a->reason
                                 : answer     ? "talvor-agent answered a connect oddly"
                                              : error));
  return a != nullptr && a->status == agent::Status::Refused ? kRcUnavailable : kRcSystemError;
}

ReturnCode SharedSession::claim(agent::ClaimKind kind, bool held) {
  std::string error;
  std::optional<agent::Message> answer = link_->request(agent::Claim{kind, held}, &error);
  const agent::Answer* a = answer ? std::get_if<agent::Answer>(&*answer) : nullptr;
  if (a == nullptr) return kRcNotConnected;
  return a->status == agent::Status::Ok ? kRcOk : kRcInhibited;
}

ReturnCode SharedSession::nameWindow(const agent::WindowName& name) {
  std::string error;
  std::optional<agent::Message> answer = link_->request(name, &error);
  const agent::Answer* a = answer ? std::get_if<agent::Answer>(&*answer) : nullptr;
  return a != nullptr && a->status == agent::Status::Ok ? kRcOk : kRcSystemError;
}

std::optional<std::uint32_t> SharedSession::terminals() const {
  return holders().terminals;
}

ReturnCode SharedSession::interceptKeys(bool allKeys, std::uint16_t queueBytes, std::string* why) {
  std::optional<agent::Message> answer =
      link_->request(agent::InterceptKeys{allKeys, queueBytes}, why);
  const agent::Answer* a = answer ? std::get_if<agent::Answer>(&*answer) : nullptr;
  if (a != nullptr && a->status == agent::Status::Ok) return kRcOk;
  if (a != nullptr) *why = a->reason;
  return kRcSystemError;
}

std::optional<agent::InterceptedKey> SharedSession::nextKey() {
  std::string error;
  std::optional<agent::Message> answer = link_->request(agent::NextKey{}, &error);
  const agent::InterceptedKey* key =
      answer ? std::get_if<agent::InterceptedKey>(&*answer) : nullptr;
  if (key == nullptr) return std::nullopt;
  return *key;
}

namespace {

ReturnCode answered(const std::optional<agent::Message>& answer) {
  const agent::Answer* a = answer ? std::get_if<agent::Answer>(&*answer) : nullptr;
  if (a == nullptr) return kRcSystemError;
  return a->status == agent::Status::Ok ? kRcOk : kRcNoPriorStart;
}

}  // namespace

ReturnCode SharedSession::postIntercept(bool accepted) {
  std::string error;
  return answered(link_->request(agent::PostIntercept{accepted}, &error));
}

ReturnCode SharedSession::watchClose(bool held) {
  std::string error;
  return answered(link_->request(agent::WatchClose{held}, &error));
}

agent::RegionHolders SharedSession::holders() const {
  agent::RegionState state;
  if (!agentAlive() || !readRegion(&state)) return {};
  return state.holders;
}

}  // namespace ehllapi
