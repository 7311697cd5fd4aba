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

bool agentHolds(sessions::AgentClient& client, char session, std::string* error, bool* holds) {
  sessions::Answered<agent::Listing> listing = client.list();
  if (!listing.value) {
    *error = listing.reply.heard == sessions::Heard::Nothing
                 ? listing.reply.reason
                 : "talvor-agent answered a list with something else";
    return false;
  }
  *holds = std::any_of(listing.value->sessions.begin(), listing.value->sessions.end(),
                       [session](const agent::SessionEntry& s) { return s.session == session; });
  return true;
}

ReturnCode attach(std::unique_ptr<sessions::AgentClient> client,
                  const sessions::SessionEntry& entry, const SessionParms& parms,
                  std::unique_ptr<HostSession>* joined) {
  agent::Attach request{entry.shortName, entry.definition, entry.directory,
                        parms.sharing,   parms.sharingKey, false};
  sessions::AgentAttachment attached;
  sessions::Reply r = sessions::attachSession(std::move(client), request, &attached);
  if (r.refused(agent::Status::Refused)) return kRcUnavailable;
  if (!r.ok()) {
    sessions::reportProblem(
        std::string("session ") + entry.shortName + ": " +
        (r.heard == sessions::Heard::Other ? "talvor-agent answered an attach oddly" : r.reason));
    return kRcSystemError;
  }
  *joined = std::make_unique<SharedSession>(std::move(attached), std::move(request));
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
  std::unique_ptr<sessions::AgentClient> client =
      sessions::AgentClient::connect(hello(), agent::Start::Never, &error, &noAgent);
  if (client) {
    bool holds = false;
    if (!agentHolds(*client, entry.shortName, &error, &holds)) {
      if (!entry.share) return kRcOk;
      sessions::reportProblem(who + error);
      return kRcSystemError;
    }
    if (!holds && !entry.share) return kRcOk;
    return attach(std::move(client), entry, parms, joined);
  }
  if (!entry.share) return kRcOk;  // no agent, or one that cannot be used: private as ever
  if (noAgent) client = sessions::AgentClient::connect(hello(), agent::Start::IfNone, &error);
  if (!client) {
    sessions::reportProblem(who + error);
    return kRcSystemError;
  }
  return attach(std::move(client), entry, parms, joined);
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
  std::optional<tn3270::ImageHeader> h = region_->copyText(from, out);
  gone_ = gone_ || !h;
  return h.value_or(tn3270::ImageHeader{});
}

tn3270::Snapshot SharedSession::lost() const {
  tn3270::Snapshot shot;
  shot.oia.disconnectReason = client_->goneReason();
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
  gone_ = gone_ || !client_->alive();
  return !gone_;
}

bool SharedSession::readRegion(agent::RegionState* state) const {
  gone_ = gone_ || !region_->read(state);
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
    const std::uint32_t seen = region_->changes();
    agent::RegionState state;
    if (!lookAtAgent() || !readRegion(&state)) return WaitResult::Disconnected;
    if (condition(state)) return WaitResult::Satisfied;
    if (state.snapshot.oia.connection == tn3270::ConnectionState::Disconnected)
      return WaitResult::Disconnected;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return WaitResult::TimedOut;
    region_->waitForChange(seen, static_cast<int>(std::min(left, kAgentCheck).count()));
  }
}

bool SharedSession::takenOver() const {
  return holders().takenOver;
}

bool SharedSession::waitForHandBack(std::chrono::steady_clock::time_point deadline) const {
  return waitForRegion([](const agent::RegionState& state) { return !state.holders.takenOver; },
                       deadline) == WaitResult::Satisfied;
}

template <typename T>
sessions::Answered<T> SharedSession::write(const std::function<sessions::Answered<T>()>& send) {
  const auto deadline = std::chrono::steady_clock::now() + handBackLimit_;
  for (;;) {
    sessions::Answered<T> answer = send();
    // The deadline also bounds the loop should the agent refuse with the flag already clear.
    if (!answer.reply.refused(agent::Status::TakenOver) ||
        std::chrono::steady_clock::now() >= deadline)
      return answer;
    if (!waitForHandBack(deadline)) {
      // The agent's death ends the wait as a failure, not as a keyboard still busy.
      if (lookAtAgent()) return answer;
      return {std::nullopt, {sessions::Heard::Nothing, agent::Status::Ok, client_->goneReason()}};
    }
  }
}

InputStatus SharedSession::input(const agent::Message& request) {
  // A program that only reads sends nothing.
  if (readOnly_) return InputStatus::Inhibited;
  sessions::Answered<InputStatus> answer =
      write<InputStatus>([&] { return client_->input(request); });
  if (answer.value) return *answer.value;
  // Still taken over when the limit passed: the keyboard was busy all along.
  return answer.reply.refused(agent::Status::TakenOver) ? InputStatus::Busy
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
  sessions::Answered<agent::TransferDone> done =
      write<agent::TransferDone>([&] { return client_->transfer(request, fd); });
  if (done.value) return done.value;
  *error = done.reply.heard == sessions::Heard::Other ? "talvor-agent answered a transfer oddly"
                                                      : done.reply.reason;
  return std::nullopt;
}

ReturnCode SharedSession::reclaim(const SessionParms& parms) {
  const std::string who = std::string("session ") + attached_.session + ": ";
  agent::Attach request = attached_;
  request.sharing = parms.sharing;
  request.key = parms.sharingKey;
  int region = -1;
  sessions::Reply r = client_->attach(request, &region);
  if (region >= 0) platform::closeFd(region);
  if (r.ok()) {
    attached_ = std::move(request);
    readOnly_ = !agent::sharingWrites(attached_.sharing);
    return kRcOk;
  }
  sessions::reportProblem(who + (r.heard == sessions::Heard::Other
                                     ? "talvor-agent answered a connect oddly"
                                     : r.reason));
  return r.refused(agent::Status::Refused) ? kRcUnavailable : kRcSystemError;
}

ReturnCode SharedSession::claim(agent::ClaimKind kind, bool held) {
  sessions::Reply r = client_->claim(kind, held);
  if (r.heard != sessions::Heard::Answer) return kRcNotConnected;
  return r.ok() ? kRcOk : kRcInhibited;
}

ReturnCode SharedSession::nameWindow(const agent::WindowName& name) {
  return client_->nameWindow(name).ok() ? kRcOk : kRcSystemError;
}

std::optional<std::uint32_t> SharedSession::terminals() const {
  return holders().terminals;
}

ReturnCode SharedSession::interceptKeys(bool allKeys, std::uint16_t queueBytes, std::string* why) {
  sessions::Reply r = client_->interceptKeys(allKeys, queueBytes);
  if (r.ok()) return kRcOk;
  if (r.heard != sessions::Heard::Other) *why = r.reason;
  return kRcSystemError;
}

std::optional<agent::InterceptedKey> SharedSession::nextKey() {
  return client_->nextKey().value;
}

namespace {

ReturnCode answered(const sessions::Reply& r) {
  if (r.heard != sessions::Heard::Answer) return kRcSystemError;
  return r.ok() ? kRcOk : kRcNoPriorStart;
}

}  // namespace

ReturnCode SharedSession::postIntercept(bool accepted) {
  return answered(client_->postIntercept(accepted));
}

ReturnCode SharedSession::watchClose(bool held) {
  return answered(client_->watchClose(held));
}

agent::RegionHolders SharedSession::holders() const {
  agent::RegionState state;
  if (!agentAlive() || !readRegion(&state)) return {};
  return state.holders;
}

}  // namespace ehllapi
