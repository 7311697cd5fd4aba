#include "sessions/shared_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/poll_wait.h"
#include "platform/socket_io.h"

namespace sessions {
namespace {

using tn3270::InputStatus;
using tn3270::WaitResult;

// How often a wait looks whether the agent is still there: its death wakes no futex.
constexpr std::chrono::milliseconds kAgentCheck{20};

bool agentHolds(AgentClient& client, char session, std::string* error, bool* holds) {
  Answered<agent::Listing> listing = client.list();
  if (!listing.value) {
    *error = listing.reply.heard == Heard::Nothing
                 ? listing.reply.reason
                 : "talvor-agent answered a list with something else";
    return false;
  }
  *holds = std::any_of(listing.value->sessions.begin(), listing.value->sessions.end(),
                       [session](const agent::ListedSession& s) { return s.session == session; });
  return true;
}

Joined attach(std::unique_ptr<AgentClient> client, const SessionEntry& entry,
              agent::Sharing sharing, const std::string& key) {
  agent::Attach request{entry.shortName, entry.definition, entry.directory, sharing, key, false};
  AgentAttachment attached;
  Reply r = attachSession(std::move(client), request, &attached);
  Joined joined;
  if (r.ok()) {
    joined.session = std::make_unique<SharedSession>(std::move(attached), std::move(request));
  } else if (r.refused(agent::Status::Refused)) {
    joined.refused = true;
  } else {
    joined.failure = r.heard == Heard::Other ? "talvor-agent answered an attach oddly" : r.reason;
  }
  return joined;
}

}  // namespace

std::unique_ptr<SharedSession> attachTerminal(const agent::Attach& request, std::string* error) {
  agent::Hello hello;
  hello.role = agent::Role::Terminal;
  hello.program = "talvor-term";
  std::unique_ptr<AgentClient> client = AgentClient::connect(hello, agent::Start::IfNone, error);
  if (!client) return nullptr;
  AgentAttachment attached;
  Reply r = attachSession(std::move(client), request, &attached);
  if (!r.ok()) {
    *error = r.heard == Heard::Other ? "the agent gave no answer to the attach" : r.reason;
    return nullptr;
  }
  return std::make_unique<SharedSession>(std::move(attached), request, kHandBackLimit,
                                         RefusedInput::AnswersAtOnce);
}

Joined joinShared(const SessionEntry& entry, const agent::Hello& hello, agent::Sharing sharing,
                  const std::string& key) {
  if (const char* share = std::getenv("TALVOR_SHARE");
      share != nullptr && std::strcmp(share, "no") == 0)
    return {};
  std::string error;
  bool noAgent = false;
  std::unique_ptr<AgentClient> client =
      AgentClient::connect(hello, agent::Start::Never, &error, &noAgent);
  if (client) {
    bool holds = false;
    if (!agentHolds(*client, entry.shortName, &error, &holds)) {
      if (!entry.share) return {};
      return {nullptr, false, error};
    }
    if (!holds && !entry.share) return {};
    return attach(std::move(client), entry, sharing, key);
  }
  if (!entry.share) return {};  // no agent, or one that cannot be used: private as ever
  if (noAgent) client = AgentClient::connect(hello, agent::Start::IfNone, &error);
  if (!client) return {nullptr, false, error};
  return attach(std::move(client), entry, sharing, key);
}

tn3270::Snapshot SharedSession::snapshot() const {
  agent::RegionState state;
  if (!agentAlive() || !readRegion(&state)) return lost();
  return std::move(state.snapshot);
}

// A header of nothing read is a disconnected one.
tn3270::ImageHeader SharedSession::header() const {
  tn3270::ImageHeader h;
  if (agentAlive() && !region_->header(&h)) {
    gone_ = true;
    h = {};
  }
  return h;
}

// The functions copy the text after they have judged the session by its header (or a
// snapshot): the look at the agent is theirs.
tn3270::ImageHeader SharedSession::copyText(std::uint16_t from, std::span<char> out) const {
  tn3270::ImageHeader h;
  if (!gone_ && !region_->copyText(from, out, &h)) gone_ = true;
  if (gone_) h = {};
  return h;
}

SessionStatus SharedSession::status() const {
  agent::RegionStatus status = regionStatus();
  return {std::move(status.oia), status.codePage, status.holders.takenOver};
}

agent::RegionStatus SharedSession::regionStatus() const {
  if (agentAlive()) {
    std::optional<agent::RegionStatus> status = region_->status();
    gone_ = gone_ || !status;
    if (status) return std::move(*status);
  }
  tn3270::Snapshot shot = lost();
  return {std::move(shot.oia), shot.codePage, {}};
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
  return regionStatus().holders.takenOver;
}

bool SharedSession::waitForHandBack(std::chrono::steady_clock::time_point deadline) const {
  return waitForRegion([](const agent::RegionState& state) { return !state.holders.takenOver; },
                       deadline) == WaitResult::Satisfied;
}

template <typename T>
Answered<T> SharedSession::write(const std::function<Answered<T>()>& send) {
  const auto deadline = std::chrono::steady_clock::now() + handBackLimit_;
  for (;;) {
    Answered<T> answer = send();
    // The deadline also bounds the loop should the agent refuse with the flag already clear.
    if (!answer.reply.refused(agent::Status::TakenOver) ||
        std::chrono::steady_clock::now() >= deadline)
      return answer;
    if (!waitForHandBack(deadline)) {
      // The agent's death ends the wait as a failure, not as a keyboard still busy.
      if (lookAtAgent()) return answer;
      return {std::nullopt, {Heard::Nothing, agent::Status::Ok, client_->goneReason()}};
    }
  }
}

InputStatus SharedSession::input(const agent::Message& request) {
  // A program that only reads sends nothing.
  if (readOnly_) return InputStatus::Inhibited;
  if (refused_ == RefusedInput::AnswersAtOnce) {
    Answered<InputStatus> answer = client_->input(request);
    if (answer.value) return *answer.value;
    return answer.reply.heard == Heard::Nothing ? InputStatus::NotConnected
                                                : InputStatus::Inhibited;
  }
  Answered<InputStatus> answer = write<InputStatus>([&] { return client_->input(request); });
  if (answer.value) return *answer.value;
  // Still taken over when the limit passed: the keyboard was busy all along; so it is while
  // another program holds the PS lock.
  return answer.reply.refused(agent::Status::TakenOver) || answer.reply.refused(agent::Status::Busy)
             ? InputStatus::Busy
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
  Answered<agent::TransferDone> done =
      write<agent::TransferDone>([&] { return client_->transfer(request, fd); });
  if (done.value) return done.value;
  *error = done.reply.heard == Heard::Other ? "talvor-agent answered a transfer oddly"
                                            : done.reply.reason;
  return std::nullopt;
}

Reply SharedSession::reclaim(agent::Sharing sharing, const std::string& key) {
  agent::Attach request = attached_;
  request.sharing = sharing;
  request.key = key;
  int region = -1;
  Reply r = client_->attach(request, &region);
  if (region >= 0) platform::closeFd(region);
  if (r.ok()) {
    attached_ = std::move(request);
    readOnly_ = !agent::sharingWrites(attached_.sharing);
  } else if (r.heard == Heard::Other) {
    r.reason = "talvor-agent answered a connect oddly";
  }
  return r;
}

std::optional<std::uint32_t> SharedSession::terminals() const {
  return holders().terminals;
}

SharedSession::~SharedSession() {
  // The watcher sleeps on the region's futex word with no time limit: it is woken until it
  // has seen that it should stop (a wake just before its sleep would be lost).
  stopping_ = true;
  while (watching_) {
    region_->wakeWaiters();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (watcher_.joinable()) watcher_.join();
}

int SharedSession::changeFd() {
  if (!changed_) {
    changed_ = std::make_unique<platform::Waker>();
    watching_ = true;
    watcher_ = std::thread([this] { watch(); });
  }
  return changed_->fd();
}

// The agent's end wakes the loop through the link's hang-up (hangUpFd), not through here.
void SharedSession::watch() {
  std::uint32_t seen = region_->changes();
  changed_->ring();
  while (!stopping_) {
    region_->waitForChange(seen, -1);
    const std::uint32_t now = region_->changes();
    if (now != seen) {
      seen = now;
      changed_->ring();
    }
  }
  watching_ = false;
}

agent::RegionState SharedSession::view() {
  // Once the agent has gone (its link closed, or it died in the middle of a publish), or this
  // client has detached, the last image stays.
  if (!ended_ && (!region_->read(&last_) || !client_->alive())) showEnded(client_->goneReason());
  return last_;
}

void SharedSession::showEnded(const std::string& reason) {
  ended_ = true;
  tn3270::Oia& oia = last_.snapshot.oia;
  oia.connection = tn3270::ConnectionState::Disconnected;
  oia.lock = tn3270::Lock::NotConnected;
  oia.disconnectReason = reason;
}

void SharedSession::leave() {
  if (left_) return;
  view();
  left_ = true;
  client_->detach();
  if (!ended_) showEnded("detached: the session stays open");
}

bool SharedSession::closeSession(std::string* why) {
  Reply r = client_->close(attached_.session);
  if (!r.ok()) {
    *why = r.heard == Heard::Other ? "no answer" : r.reason;
    return false;
  }
  left_ = true;
  return true;
}

bool SharedSession::takeOver(bool held, std::string* why) {
  Reply r = client_->takeOver(held);
  if (!r.ok()) {
    *why = r.heard == Heard::Other ? "no answer" : r.reason;
    return false;
  }
  takenHere_ = held;
  return true;
}

bool SharedSession::endedOnPurpose() {
  view();
  // A close names its closer ("closed by the person at talvor-term[4321]", "closed by
  // talvor-agent --close"); the host's end and a lost connection say otherwise.
  return left_ || !client_->alive() ||
         last_.snapshot.oia.disconnectReason.starts_with("closed by ");
}

const agent::Listing* SharedSession::listing() {
  if (ended_) return nullptr;
  if (listedAt_ == last_.holders.clientChanges) return &listing_;
  Answered<agent::Listing> fresh = client_->list();
  if (!fresh.value) return nullptr;
  listing_ = std::move(*fresh.value);
  listedAt_ = last_.holders.clientChanges;
  return &listing_;
}

agent::RegionHolders SharedSession::holders() const {
  return regionStatus().holders;
}

}  // namespace sessions
