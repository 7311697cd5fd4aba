#include "term/agent_port.h"

#include <unistd.h>

#include <algorithm>
#include <variant>

#include "term/window_title.h"

namespace term {

namespace {

// How long the region watcher sleeps at most before it looks whether it should stop.
constexpr int kWatchSliceMs = 200;

}  // namespace

std::string describeShared(char session, const std::string& name, const agent::Listing& listing,
                           uint32_t ownPid) {
  std::string text = ownName(session, name);
  int terminals = 0;
  for (const agent::SessionEntry& s : listing.sessions) {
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
bool attachLink(const AttachRequest& request, std::unique_ptr<agent::Link>* link,
                std::unique_ptr<agent::RegionReader>* region, std::string* error) {
  agent::Hello hello;
  hello.role = agent::Role::Terminal;
  hello.program = "talvor-term";
  *link = agent::Link::connect(hello, agent::Start::IfNone, error);
  if (!*link) return false;
  agent::Attach a;
  a.session = request.session;
  a.tableLine = request.definition;
  a.directory = request.directory;
  a.readOnly = request.readOnly;
  int fd = -1;
  std::optional<agent::Message> answer = (*link)->request(a, error, &fd);
  if (!answer) return false;
  const agent::Answer* result = std::get_if<agent::Answer>(&*answer);
  if (result == nullptr || result->status != agent::Status::Ok) {
    *error = result == nullptr ? "the agent gave no answer to the attach" : result->reason;
    return false;
  }
  *region = std::make_unique<agent::RegionReader>();
  return (*region)->attach(fd, (*link)->fd(), error);
}

}  // namespace

std::string programsOn(char session, const agent::Listing& listing) {
  std::string text;
  for (const agent::SessionEntry& s : listing.sessions) {
    if (s.session != session) continue;
    for (const agent::ClientEntry& c : s.clients) {
      if (c.role != agent::Role::Program) continue;
      text += (text.empty() ? "" : ", ") + (c.program.empty() ? std::string("?") : c.program) +
              "[" + std::to_string(c.pid) + "]";
    }
  }
  return text;
}

AgentPort::AgentPort(AttachRequest request, std::unique_ptr<agent::Link> link,
                     std::unique_ptr<agent::RegionReader> region)
    : request_(std::move(request)), link_(std::move(link)), region_(std::move(region)) {}

std::unique_ptr<AgentPort> AgentPort::attach(const AttachRequest& request, std::string* error) {
  std::unique_ptr<agent::Link> link;
  std::unique_ptr<agent::RegionReader> region;
  if (!attachLink(request, &link, &region, error)) return nullptr;
  std::unique_ptr<AgentPort> port(new AgentPort(request, std::move(link), std::move(region)));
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
  watcher_ = std::thread([this] { watch(); });
}

void AgentPort::stopWatching() {
  stopping_ = true;
  if (watcher_.joinable()) watcher_.join();
  stopping_ = false;
}

bool AgentPort::reopen(std::string* why) {
  std::unique_ptr<agent::Link> link;
  std::unique_ptr<agent::RegionReader> region;
  if (!attachLink(request_, &link, &region, why)) return false;
  stopWatching();
  // The old region first, as it looks at the old link; the old link's end detaches it.
  region_ = std::move(region);
  link_ = std::move(link);
  last_ = agent::RegionState{};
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
  return left_ || !link_->alive() || last_.snapshot.oia.disconnectReason.starts_with("closed by ");
}

void AgentPort::watch() {
  uint32_t seen = region_->changes();
  changed_.ring();
  while (!stopping_) {
    region_->waitForChange(seen, kWatchSliceMs);
    uint32_t now = region_->changes();
    if (now != seen) {
      seen = now;
      changed_.ring();
    }
    if (!link_->alive()) {
      changed_.ring();  // drawn once more, disconnected
      return;
    }
  }
}

void AgentPort::readRegion() {
  if (ended_ || (region_->read(&last_) && link_->alive())) return;
  showEnded(link_->goneReason());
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
  std::string error;
  std::optional<agent::Message> answer = link_->request(message, &error);
  if (!answer) return tn3270::InputStatus::NotConnected;
  if (const agent::Typed* t = std::get_if<agent::Typed>(&*answer)) return t->status;
  // Refused by the agent: a program holds RESERVE, or another terminal has taken over.
  return tn3270::InputStatus::Inhibited;
}

tn3270::InputStatus AgentPort::press(tn3270::Key key) {
  return send(agent::Press{key});
}

tn3270::InputStatus AgentPort::type(std::string_view text) {
  return send(agent::Type{std::string(text)});
}

std::string AgentPort::describe() {
  if (left_) return ownName(request_.session, request_.longName);
  std::string error;
  std::optional<agent::Message> answer = link_->request(agent::List{}, &error);
  const agent::Listing* listing =
      answer ? std::get_if<agent::Listing>(&*answer) : static_cast<const agent::Listing*>(nullptr);
  if (listing == nullptr) return std::string(1, request_.session) + " (the agent has gone)";
  readRegion();
  const std::string& named = last_.holders.switchName;
  return describeShared(
      request_.session,
      named.empty() ? request_.longName : shownName(named, *last_.snapshot.codePage), *listing,
      static_cast<uint32_t>(::getpid()));
}

std::string AgentPort::programsUsing() {
  std::string error;
  std::optional<agent::Message> answer = link_->request(agent::List{}, &error);
  const agent::Listing* listing =
      answer ? std::get_if<agent::Listing>(&*answer) : static_cast<const agent::Listing*>(nullptr);
  return listing == nullptr ? std::string() : programsOn(request_.session, *listing);
}

void AgentPort::leave() {
  if (left_) return;
  readRegion();
  left_ = true;
  std::string error;
  link_->request(agent::Detach{}, &error);
  if (!ended_) showEnded("detached: the session stays open");
}

bool AgentPort::closeSession(std::string* why) {
  std::optional<agent::Message> answer = link_->request(agent::Close{request_.session}, why);
  if (!answer) return false;
  const agent::Answer* result = std::get_if<agent::Answer>(&*answer);
  if (result == nullptr || result->status != agent::Status::Ok) {
    *why = result == nullptr ? "no answer" : result->reason;
    return false;
  }
  left_ = true;
  return true;
}

bool AgentPort::takeOver(bool held, std::string* why) {
  std::optional<agent::Message> answer = link_->request(agent::TakeOver{held}, why);
  if (!answer) return false;
  const agent::Answer* result = std::get_if<agent::Answer>(&*answer);
  if (result == nullptr || result->status != agent::Status::Ok) {
    *why = result == nullptr ? "no answer" : result->reason;
    return false;
  }
  takenHere_ = held;
  return true;
}

}  // namespace term
