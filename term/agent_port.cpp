#include "term/agent_port.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "term/window_title.h"

namespace term {

std::string describeShared(char session, const std::string& name, const agent::Listing& listing,
                           uint32_t ownPid) {
  std::string text = ownName(session, name);
  int terminals = 0;
  for (const agent::ListedSession& s : listing.sessions) {
    if (s.session != session) continue;
    for (const agent::ClientEntry& c : s.clients) {
      if (c.role == agent::Role::Terminal && c.takeOver) {
        text += c.pid == ownPid
                    ? std::string(" | TAKEN OVER here")
                    : " | TAKEN OVER by " + c.program + "[" + std::to_string(c.pid) + "]";
      }
    }
    for (const agent::ClientEntry& c : s.clients) {
      if (c.role == agent::Role::Terminal) {
        ++terminals;
        continue;
      }
      text += " | " + (c.program.empty() ? std::string("?") : c.program) + "[" +
              std::to_string(c.pid) + "] " + std::string(agent::sharingName(c.sharing));
      if (c.readOnly) text += " read-only";
      if (c.reserve) text += " RESERVE";
      if (c.intercept) text += " INTERCEPT";
      if (c.closeIntercept) text += " CLOSE INTERCEPT";
      if (c.waitsForHandBack) text += " WAITING";
    }
  }
  if (terminals > 1) text += " | " + std::to_string(terminals) + " terminals";
  return text;
}

namespace {

// A link to the agent (which is started when none runs) attached to the session, and the
// session's screen region; false with a reason when the agent refuses or cannot be reached.
bool attachLink(const AttachRequest& request, sessions::AgentAttachment* attached,
                std::string* error) {
  agent::Hello hello;
  hello.role = agent::Role::Terminal;
  hello.program = "talvor-term";
  std::unique_ptr<sessions::AgentClient> client =
      sessions::AgentClient::connect(hello, agent::Start::IfNone, error);
  if (!client) return false;
  agent::Attach a;
  a.session = request.session;
  a.tableLine = request.definition;
  a.directory = request.directory;
  a.readOnly = request.readOnly;
  sessions::Reply r = sessions::attachSession(std::move(client), a, attached);
  if (r.ok()) return true;
  *error = r.heard == sessions::Heard::Other ? "the agent gave no answer to the attach" : r.reason;
  return false;
}

}  // namespace

std::string programsOn(char session, const agent::Listing& listing) {
  std::string text;
  for (const agent::ListedSession& s : listing.sessions) {
    if (s.session != session) continue;
    for (const agent::ClientEntry& c : s.clients) {
      if (c.role != agent::Role::Program) continue;
      text += (text.empty() ? "" : ", ") + (c.program.empty() ? std::string("?") : c.program) +
              "[" + std::to_string(c.pid) + "]";
    }
  }
  return text;
}

AgentPort::AgentPort(AttachRequest request, sessions::AgentAttachment attached)
    : request_(std::move(request)),
      client_(std::move(attached.client)),
      region_(std::move(attached.region)) {}

std::unique_ptr<AgentPort> AgentPort::attach(const AttachRequest& request, std::string* error) {
  sessions::AgentAttachment attached;
  if (!attachLink(request, &attached, error)) return nullptr;
  std::unique_ptr<AgentPort> port(new AgentPort(request, std::move(attached)));
  port->startWatching();
  return port;
}

AgentPort::~AgentPort() {
  stopWatching();
  leave();
}

void AgentPort::startWatching() {
  // The bell rings for what happens while the terminal watches, not for earlier alarms.
  alarmsAtAttach_ = 0;
  alarmsAtAttach_ = state().snapshot.alarms;
  watching_ = true;
  watcher_ = std::thread([this] { watch(); });
}

// The watcher sleeps on the region's futex word with no time limit: it is woken until it has
// seen that it should stop (a wake just before its sleep would be lost).
void AgentPort::stopWatching() {
  stopping_ = true;
  while (watching_) {
    region_->wakeWaiters();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (watcher_.joinable()) watcher_.join();
  stopping_ = false;
}

bool AgentPort::reopen(std::string* why) {
  sessions::AgentAttachment attached;
  if (!attachLink(request_, &attached, why)) return false;
  stopWatching();
  // The old region first, as it looks at the old link; the old link's end detaches it.
  region_ = std::move(attached.region);
  client_ = std::move(attached.client);
  last_ = agent::RegionState{};
  listedAt_.reset();
  ended_ = false;
  left_ = false;
  takenHere_ = false;
  startWatching();
  return true;
}

bool AgentPort::endedOnPurpose() {
  readRegion();
  // A close names its closer ("closed by the person at talvor-term[4321]", "closed by
  // talvor-agent --close"); the host's end and a lost connection say otherwise.
  return left_ || !client_->alive() ||
         last_.snapshot.oia.disconnectReason.starts_with("closed by ");
}

// Rings the loop awake at every publish of the agent. The agent's end wakes the loop through
// the link's hang-up (hangUpFd), not through here.
void AgentPort::watch() {
  uint32_t seen = region_->changes();
  changed_.ring();
  while (!stopping_) {
    region_->waitForChange(seen, -1);
    uint32_t now = region_->changes();
    if (now != seen) {
      seen = now;
      changed_.ring();
    }
  }
  watching_ = false;
}

void AgentPort::readRegion() {
  if (ended_ || (region_->read(&last_) && client_->alive())) return;
  showEnded(client_->goneReason());
}

void AgentPort::showEnded(const std::string& reason) {
  ended_ = true;
  tn3270::Oia& oia = last_.snapshot.oia;
  oia.connection = tn3270::ConnectionState::Disconnected;
  oia.lock = tn3270::Lock::NotConnected;
  oia.disconnectReason = reason;
}

PortState AgentPort::state() {
  readRegion();
  const agent::RegionHolders& h = last_.holders;
  std::string title = h.windowName.empty() ? ownName(request_.session, request_.longName)
                                           : shownName(h.windowName, *last_.snapshot.codePage);
  PortState state{last_.snapshot,   h.reservePid, h.interceptPid,
                  std::move(title), h.takenOver,  h.takenOver && takenHere_};
  state.snapshot.alarms -= std::min(alarmsAtAttach_, state.snapshot.alarms);
  return state;
}

tn3270::InputStatus AgentPort::send(const agent::Message& message) {
  sessions::Answered<tn3270::InputStatus> typed = client_->input(message);
  if (typed.value) return *typed.value;
  if (typed.reply.heard == sessions::Heard::Nothing) return tn3270::InputStatus::NotConnected;
  // Refused by the agent: a program holds RESERVE, or another terminal has taken over.
  return tn3270::InputStatus::Inhibited;
}

tn3270::InputStatus AgentPort::press(tn3270::Key key) {
  return send(agent::Press{key});
}

tn3270::InputStatus AgentPort::type(std::string_view text) {
  return send(agent::Type{std::string(text)});
}

const agent::Listing* AgentPort::listing() {
  if (listedAt_ == last_.holders.clientChanges) return &listing_;
  sessions::Answered<agent::Listing> fresh = client_->list();
  if (!fresh.value) return nullptr;
  listing_ = std::move(*fresh.value);
  listedAt_ = last_.holders.clientChanges;
  return &listing_;
}

std::string AgentPort::describe() {
  if (left_) return ownName(request_.session, request_.longName);
  const agent::Listing* programs = ended_ ? nullptr : listing();
  if (programs == nullptr) return std::string(1, request_.session) + " (the agent has gone)";
  const std::string& named = last_.holders.switchName;
  return describeShared(
      request_.session,
      named.empty() ? request_.longName : shownName(named, *last_.snapshot.codePage), *programs,
      static_cast<uint32_t>(::getpid()));
}

std::string AgentPort::programsUsing() {
  readRegion();
  const agent::Listing* programs = ended_ ? nullptr : listing();
  return programs != nullptr ? programsOn(request_.session, *programs) : std::string();
}

void AgentPort::leave() {
  if (left_) return;
  readRegion();
  left_ = true;
  client_->detach();
  if (!ended_) showEnded("detached: the session stays open");
}

bool AgentPort::closeSession(std::string* why) {
  sessions::Reply r = client_->close(request_.session);
  if (!r.ok()) {
    *why = r.heard == sessions::Heard::Other ? "no answer" : r.reason;
    return false;
  }
  left_ = true;
  return true;
}

bool AgentPort::takeOver(bool held, std::string* why) {
  sessions::Reply r = client_->takeOver(held);
  if (!r.ok()) {
    *why = r.heard == sessions::Heard::Other ? "no answer" : r.reason;
    return false;
  }
  takenHere_ = held;
  return true;
}

}  // namespace term
