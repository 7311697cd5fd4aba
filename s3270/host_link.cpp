#include "s3270/host_link.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "sessions/link.h"
#include "sessions/region.h"

namespace s3270 {

namespace {

using tn3270::InputStatus;
using tn3270::WaitResult;

class LocalLink final : public HostLink {
 public:
  explicit LocalLink(sessions::HostConnection connection) : connection_(std::move(connection)) {}
  ~LocalLink() override { connection_.session->close(); }

  tn3270::Snapshot snapshot() const override { return connection_.session->snapshot(); }
  tn3270::ImageHeader header() const override { return connection_.session->header(); }
  WaitResult waitUntil(const std::function<bool(const tn3270::Snapshot&)>& condition,
                       std::chrono::milliseconds timeout) override {
    return connection_.session->waitUntil(condition, timeout);
  }
  InputStatus type(std::string_view text) override { return connection_.session->type(text); }
  InputStatus press(tn3270::Key key) override { return connection_.session->press(key); }
  InputStatus moveCursor(std::uint16_t address) override {
    return connection_.session->moveCursor(address);
  }
  tn3270::Session* engine() override { return connection_.session.get(); }
  void close() override { connection_.session->close(); }

 private:
  sessions::HostConnection connection_;
};

// How often a wait looks whether the agent is still there: its death wakes no futex.
constexpr std::chrono::milliseconds kAgentCheck{20};

class AgentLink final : public HostLink {
 public:
  explicit AgentLink(std::unique_ptr<agent::Link> link) : link_(std::move(link)) {}
  agent::RegionReader& region() { return region_; }
  int linkFd() const { return link_->fd(); }

  tn3270::Snapshot snapshot() const override {
    agent::RegionState state;
    if (!live(&state)) return ended_;
    return std::move(state.snapshot);
  }
  tn3270::ImageHeader header() const override {
    if (closed_ || !link_->alive()) return {};
    return region_.header().value_or(tn3270::ImageHeader{});
  }
  WaitResult waitUntil(const std::function<bool(const tn3270::Snapshot&)>& condition,
                       std::chrono::milliseconds timeout) override {
    constexpr std::chrono::milliseconds kLongest = std::chrono::hours(24 * 365);
    auto deadline = std::chrono::steady_clock::now() + std::min(timeout, kLongest);
    return waitForRegion(
        [&condition](const agent::RegionState& s) { return condition(s.snapshot); }, deadline);
  }
  InputStatus type(std::string_view text) override { return input(agent::Type{std::string(text)}); }
  InputStatus press(tn3270::Key key) override { return input(agent::Press{key}); }
  InputStatus moveCursor(std::uint16_t address) override {
    return input(agent::MoveCursor{address});
  }
  tn3270::Session* engine() override { return nullptr; }
  void close() override {
    if (closed_) return;
    agent::RegionState state;
    if (live(&state)) ended_ = std::move(state.snapshot);
    ended_.oia.connection = tn3270::ConnectionState::Disconnected;
    ended_.oia.disconnectReason = "left the shared session";
    closed_ = true;
    std::string error;
    link_->request(agent::Detach{}, &error);
  }

 private:
  // A copy of the region; false once this program has left or the agent has gone, when
  // ended_ holds the last screen.
  bool live(agent::RegionState* state) const {
    if (closed_) return false;
    if (link_->alive() && region_.read(state)) return true;
    ended_.oia.connection = tn3270::ConnectionState::Disconnected;
    ended_.oia.disconnectReason = link_->goneReason();
    closed_ = true;
    return false;
  }

  WaitResult waitForRegion(const std::function<bool(const agent::RegionState&)>& condition,
                           std::chrono::steady_clock::time_point deadline) const {
    for (;;) {
      std::uint32_t seen = closed_ ? 0 : region_.changes();
      agent::RegionState state;
      if (!live(&state)) return WaitResult::Disconnected;
      if (condition(state)) return WaitResult::Satisfied;
      if (state.snapshot.oia.connection == tn3270::ConnectionState::Disconnected)
        return WaitResult::Disconnected;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return WaitResult::TimedOut;
      region_.waitForChange(seen, static_cast<int>(std::min(left, kAgentCheck).count()));
    }
  }

  // Input goes to the agent; while a person has taken the session over, the agent refuses it
  // and it goes again once they hand back, for up to the agent's hand-back wait.
  InputStatus input(const agent::Message& request) {
    if (closed_) return InputStatus::NotConnected;
    auto deadline = std::chrono::steady_clock::now() + agent::kHandBackWait;
    for (;;) {
      std::string error;
      std::optional<agent::Message> answer = link_->request(request, &error);
      if (!answer) return InputStatus::NotConnected;
      if (const agent::Typed* typed = std::get_if<agent::Typed>(&*answer)) return typed->status;
      const agent::Answer* a = std::get_if<agent::Answer>(&*answer);
      if (a == nullptr || a->status != agent::Status::TakenOver) return InputStatus::NotConnected;
      if (std::chrono::steady_clock::now() >= deadline) return InputStatus::Busy;
      WaitResult back =
          waitForRegion([](const agent::RegionState& s) { return !s.holders.takenOver; }, deadline);
      if (back == WaitResult::Disconnected) return InputStatus::NotConnected;
      if (back == WaitResult::TimedOut) return InputStatus::Busy;
    }
  }

  std::unique_ptr<agent::Link> link_;
  agent::RegionReader region_;
  mutable tn3270::Snapshot ended_;
  mutable bool closed_ = false;
};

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

std::unique_ptr<HostLink> attach(std::unique_ptr<agent::Link> link,
                                 const sessions::SessionEntry& entry, std::string* error) {
  agent::Attach request{
      entry.shortName, entry.definition, entry.directory, agent::kDefaultSharing, "", false};
  int region = -1;
  std::optional<agent::Message> answer = link->request(request, error, &region);
  if (!answer) return nullptr;
  const agent::Answer* a = std::get_if<agent::Answer>(&*answer);
  if (a == nullptr || a->status != agent::Status::Ok) {
    if (region >= 0) platform::closeFd(region);
    *error = a != nullptr ? a->reason : "talvor-agent answered an attach oddly";
    return nullptr;
  }
  auto joined = std::make_unique<AgentLink>(std::move(link));
  if (region < 0) {
    *error = "talvor-agent sent no screen";
    return nullptr;
  }
  if (!joined->region().attach(region, joined->linkFd(), error)) return nullptr;
  return joined;
}

agent::Hello hello() {
  return {agent::kProtocolVersion, agent::Role::Program, "talvor-s3270"};
}

}  // namespace

std::unique_ptr<HostLink> localLink(sessions::HostConnection connection) {
  return std::make_unique<LocalLink>(std::move(connection));
}

std::unique_ptr<HostLink> joinAgent(const sessions::SessionEntry& entry, std::string* error) {
  error->clear();
  if (const char* share = std::getenv("TALVOR_SHARE");
      share != nullptr && std::strcmp(share, "no") == 0)
    return nullptr;
  bool noAgent = false;
  std::unique_ptr<agent::Link> link =
      agent::Link::connect(hello(), agent::Start::Never, error, &noAgent);
  if (link) {
    bool holds = false;
    if (!agentHolds(*link, entry.shortName, error, &holds) && !entry.share) {
      error->clear();
      return nullptr;
    }
    if (!holds && !entry.share) return nullptr;
    return attach(std::move(link), entry, error);
  }
  if (!entry.share) {
    error->clear();  // no agent, or one that cannot be used: the session stays here
    return nullptr;
  }
  if (noAgent) link = agent::Link::connect(hello(), agent::Start::IfNone, error);
  if (!link) return nullptr;
  return attach(std::move(link), entry, error);
}

}  // namespace s3270
