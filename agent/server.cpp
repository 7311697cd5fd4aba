#include "agent/server.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "agent/agent_log.h"
#include "platform/descriptor_limit.h"
#include "platform/local_socket.h"
#include "platform/poll_wait.h"
#include "platform/printable_text.h"

namespace agent {
namespace {

// How long an agent that holds nothing waits for a client before it ends (the first client is
// on its way when it starts), and how long it stops listening at the open-file limit.
constexpr int kIdleEndMs = 1000;
constexpr int kListenPauseMs = 1000;
// The clients served at once: at most this many, and no more than a share of the open-file
// limit, so that the sessions' connections and files keep their descriptors.
constexpr std::size_t kMaxClients = 256;
constexpr std::size_t kClientShareOfLimit = 4;
// Connections taken in one round of the loop, so that a flood of them does not keep the
// clients attached waiting.
constexpr int kAcceptsPerRound = 64;

template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

// Who closed a session, as its programs and terminals are told.
std::string closedBy(const ClientState& client) {
  const std::string who =
      platform::printable(client.hello.program) + "[" + std::to_string(client.pid) + "]";
  switch (client.hello.role) {
    case Role::Control:
      return "closed by talvor-agent --close";
    case Role::Terminal:
      return "closed by the person at " + who;
    case Role::Program:
      break;
  }
  return "closed by " + who;
}

}  // namespace

bool Server::start(const AgentPaths& paths, std::string* error, int listener) {
  paths_ = paths;
  runLock_ = platform::takeFileLock(paths.runLock, 0);
  if (runLock_ < 0) {
    *error = "another talvor-agent is running (" + paths.runLock + " is locked)";
    return false;
  }
  if (listener >= 0) {
    listenFd_ = listener;
    ownSocketFile_ = false;
  } else {
    // The run lock is ours: a socket file still there was left by an agent that has ended.
    ::unlink(paths.socket.c_str());
    platform::SocketResult listening = platform::listenLocal(paths.socket);
    if (!listening.ok()) {
      *error = paths.socket + ": " + std::strerror(listening.error.number);
      return false;
    }
    listenFd_ = listening.value;
  }
  stopFd_ = platform::watchStopSignals().value;
  maxClients_ = std::min(kMaxClients, platform::openFileLimit() / kClientShareOfLimit);
  return true;
}

Server::~Server() {
  for (ClientState& c : clients_) platform::closeFd(c.fd);
  sessions_.clear();
  if (listenFd_ >= 0) {
    if (ownSocketFile_) ::unlink(paths_.socket.c_str());
    platform::closeFd(listenFd_);
  }
  if (stopFd_ >= 0) platform::closeFd(stopFd_);
  platform::dropFileLock(runLock_);
}

// The loop sleeps until a descriptor is ready or its next deadline is due: the end of a wait
// for a hand-back, listening again after a pause, the end when it holds nothing. A session
// whose host connection ends rings done_, so nothing is looked at on a clock.
std::int64_t Server::nextDeadline(std::int64_t idleSince) const {
  std::int64_t due = -1;
  auto consider = [&due](std::int64_t at) { due = due < 0 ? at : std::min(due, at); };
  if (listenPausedUntil_ != 0) consider(listenPausedUntil_);
  if (idleSince != 0 && clients_.empty() && sessions_.empty()) consider(idleSince + kIdleEndMs);
  const std::int64_t limit = std::chrono::milliseconds(kHandBackWait).count();
  for (const ClientState& c : clients_)
    if (c.waitingSinceMs != 0) consider(c.waitingSinceMs + limit);
  for (const auto& [name, held] : sessions_)
    if (held.hosted->driven() && held.hosted->serviceDueMs() != 0)
      consider(held.hosted->serviceDueMs());
  return due;
}

int Server::run() {
  // Since when it has held no session and served no program or terminal (0: it does). It
  // ends once that has lasted a while and no client at all is left: a look with --list keeps
  // no agent. The first client is on its way (it started the agent); give it the time to
  // connect.
  std::int64_t idleSince = platform::monotonicMs();
  while (!stopping_) {
    std::vector<platform::PollEntry> entries;
    if (listenPausedUntil_ != 0 && platform::monotonicMs() >= listenPausedUntil_)
      listenPausedUntil_ = 0;
    entries.push_back({listenPausedUntil_ == 0 ? listenFd_ : -1, true, false});
    if (stopFd_ >= 0) entries.push_back({stopFd_, true, false});
    entries.push_back({done_.fd(), true, false});
    for (const ClientState& c : clients_) entries.push_back({c.fd, true, false});
    // The sessions' connections, which this loop drives.
    const std::size_t firstSession = entries.size();
    std::vector<char> driven;
    for (const auto& [name, held] : sessions_) {
      if (!held.hosted->driven()) continue;
      driven.push_back(name);
      entries.push_back({held.hosted->eventFd(), true, false});
    }
    const std::int64_t due = nextDeadline(idleSince);
    platform::pollWait(
        entries, due < 0 ? -1 : int(std::max<std::int64_t>(0, due - platform::monotonicMs())));
    const std::size_t firstClient = stopFd_ >= 0 ? 3 : 2;
    if (stopFd_ >= 0 && entries[1].readable) {
      log(LogPriority::Notice, "ends on " + platform::takeStopSignal(stopFd_));
      break;
    }
    // The clients that were polled first: a session whose host floods its connection is due
    // again at once, and keeps none of them waiting. Accepted ones join the next round.
    for (std::size_t i = clients_.size(); i-- > 0;) {
      const platform::PollEntry& e = entries[firstClient + i];
      if ((e.readable || e.hangup) && !serve(clients_[i])) drop(i);
      if (stopping_) break;
    }
    if (stopping_) break;
    // Then the sessions' work, one bounded turn each.
    const std::int64_t now = platform::monotonicMs();
    for (std::size_t i = 0; i < driven.size(); ++i) {
      auto found = sessions_.find(driven[i]);
      if (found == sessions_.end()) continue;
      HostedSession& hosted = *found->second.hosted;
      const std::int64_t dueMs = hosted.serviceDueMs();
      if (entries[firstSession + i].readable || (dueMs != 0 && now >= dueMs)) hosted.service();
    }
    if (entries[firstClient - 1].readable) {
      done_.drain();
      answerOpens();
      answerTransfers();
    }
    if (entries[0].readable) accept();
    expireWaits();
    for (const auto& [name, held] : sessions_) noteConnection(name, held.hosted->connected());
    forgetIdleSessions();
    const bool holding = !sessions_.empty() ||
                         std::any_of(clients_.begin(), clients_.end(), [](const ClientState& c) {
                           return c.greeted && c.hello.role != Role::Control;
                         });
    if (holding) {
      idleSince = 0;
    } else if (idleSince == 0) {
      idleSince = platform::monotonicMs();  // a client may be on its way
    } else if (clients_.empty() && platform::monotonicMs() - idleSince >= kIdleEndMs) {
      log(LogPriority::Notice, "ends: it holds no session and no program is attached");
      break;
    }
  }
  return 0;
}

// Takes the pending connections. Past the clients it serves, and at the open-file limit (with
// the spare descriptor), each is refused with the reason: none stays pending, which would keep
// the socket readable and the loop spinning.
void Server::accept() {
  for (int round = 0; round < kAcceptsPerRound; ++round) {
    platform::SocketResult accepted = platform::acceptLocal(listenFd_);
    if (platform::outOfDescriptors(accepted.error)) {
      spare_.release();
      accepted = platform::acceptLocal(listenFd_);
      if (accepted.value >= 0) {
        refuse(accepted.value,
               "talvor-agent has no descriptor left for another client (its "
               "open-file limit is " +
                   std::to_string(platform::openFileLimit()) + ")");
      }
      if (!spare_.hold() || accepted.value < 0) {
        // Another thread took the descriptor: listen again once a client goes, or in a while.
        listenPausedUntil_ = platform::monotonicMs() + kListenPauseMs;
        return;
      }
      continue;
    }
    const int fd = accepted.value;
    if (fd < 0) return;
    platform::PeerCredentials peer;
    if (!platform::peerCredentials(fd, &peer) || peer.uid != ::geteuid()) {
      platform::closeFd(fd);
      continue;
    }
    if (clients_.size() >= maxClients_) {
      refuse(fd, "talvor-agent serves " + std::to_string(maxClients_) +
                     " clients, the most it takes at once");
      continue;
    }
    ClientState client;
    client.fd = fd;
    client.pid = static_cast<std::uint32_t>(peer.pid);
    clients_.push_back(std::move(client));
  }
}

void Server::refuse(int fd, const std::string& reason) {
  if (platform::sameUserPeer(fd)) platform::sendPacket(fd, encode(Answer{Status::Busy, reason}));
  platform::closeFd(fd);
  log(LogPriority::Warning, "refused a client: " + reason);
}

bool Server::answer(ClientState& client, const Message& message, int passFd) {
  const std::vector<std::uint8_t> bytes = encode(message);
  // A client that does not read its answers is dropped rather than waited for.
  return platform::sendPacket(client.fd, bytes, passFd) == platform::PacketStatus::Done;
}

bool Server::serve(ClientState& client) {
  std::vector<std::uint8_t> buffer(kMaxMessage);
  platform::Packet got = platform::receivePacket(client.fd, buffer, 0);
  std::string error;
  std::optional<Message> request;
  if (got.status == platform::PacketStatus::Done)
    request = decode({buffer.data(), got.size}, &error);
  // Only a transfer comes with a descriptor.
  if (got.fd >= 0 && (!request || !std::holds_alternative<Transfer>(*request) || !client.greeted)) {
    platform::closeFd(got.fd);
    got.fd = -1;
  }
  if (got.status == platform::PacketStatus::WouldBlock) return true;
  if (!request) return false;

  if (!client.greeted) {
    const Hello* hello = std::get_if<Hello>(&*request);
    if (hello == nullptr) return false;
    if (hello->version != kProtocolVersion) {
      answer(client,
             Answer{Status::BadVersion,
                    "talvor-agent speaks protocol version " + std::to_string(kProtocolVersion) +
                        ", the program version " + std::to_string(hello->version)});
      return false;
    }
    client.greeted = true;
    client.hello = *hello;
    return answer(client, Welcome{kProtocolVersion, static_cast<std::uint32_t>(::getpid())});
  }
  // Any request ends a wait for the hand-back: the write again, or something else instead.
  if (client.waitingSinceMs != 0) {
    client.waitingSinceMs = 0;
    publishHolders(client.session);
  }
  const auto anInput = [&](const auto&) { return input(client, *request); };
  return std::visit(Overloaded{
                        [&](const Attach& m) { return attach(client, m); },
                        [&](const Claim& m) { return claim(client, m); },
                        [&](const WindowName& m) { return nameWindow(client, m); },
                        [&](const TakeOver& m) { return takeOver(client, m); },
                        [&](const Transfer& m) { return transfer(client, m, got.fd); },
                        [&](const CancelTransfer&) { return cancelTransfer(client); },
                        [&](const Detach&) { return detach(client); },
                        [&](const List&) { return answer(client, listing()); },
                        [&](const Close& m) { return closeSession(client, m); },
                        [&](const InterceptKeys& m) { return interceptKeys(client, m); },
                        [&](const NextKey&) { return nextKey(client); },
                        [&](const PostIntercept& m) { return postIntercept(client, m); },
                        [&](const WatchClose& m) { return watchClose(client, m); },
                        [&](const Stop&) { return stop(client); },
                        [&](const Type& m) { return anInput(m); },
                        [&](const Press& m) { return anInput(m); },
                        [&](const MoveCursor& m) { return anInput(m); },
                        [&](const PutText& m) { return anInput(m); },
                        // An answer's type sent as a request, or a second Hello.
                        [](const auto&) { return false; },
                    },
                    *request);
}

bool Server::detach(ClientState& client) {
  releaseClaims(client);
  const char was = client.session;
  client.session = 0;
  if (was != 0) {
    log(LogPriority::Info,
        processLabel(client.hello.program, client.pid) + " detached from session " + was);
    publishHolders(was);
  }
  return answer(client, Answer{});
}

bool Server::closeSession(ClientState& client, const Close& request) {
  auto found = sessions_.find(request.session);
  if (found == sessions_.end()) {
    return answer(client, Answer{Status::NoSession,
                                 std::string("talvor-agent holds no session ") + request.session});
  }
  // A client that only watches sends nothing that changes the session.
  if (client.readOnly) {
    return answer(client, Answer{Status::BadRequest, std::string("session ") + request.session +
                                                         " is attached to read only"});
  }
  if (std::string why = found->second.state.closeHeld(client.party()); !why.empty()) {
    publishHolders(request.session);
    return answer(client, Answer{Status::Busy, why});
  }
  // Its clients see the host connection end, and who ended it; the session is forgotten
  // once they leave.
  HostedSession& hosted = *found->second.hosted;
  if (tn3270::Session* session = hosted.session()) {
    closedOnPurpose(request.session);
    log(LogPriority::Notice, std::string("session ") + request.session + " " + closedBy(client));
    session->close(closedBy(client));
    hosted.publish();
  }
  return answer(client, Answer{});
}

bool Server::stop(ClientState& client) {
  log(LogPriority::Notice, "ends: " + processLabel(client.hello.program, client.pid) +
                               " asked it to stop (talvor-agent --stop)");
  stopping_ = true;
  return answer(client, Answer{});
}

std::optional<Answer> Server::sharingRefusal(const ClientState& client,
                                             const Attach& request) const {
  std::vector<Party> others;
  for (const ClientState& other : clients_) {
    if (&other != &client && other.session == request.session) others.push_back(other.party());
  }
  return SessionState::connectRefusal(client.party(), request, others);
}

void Server::takeClaim(ClientState& client, const Attach& request) {
  client.session = request.session;
  client.sharing = request.sharing;
  client.key = request.key;
  client.readOnly = request.readOnly || !sharingWrites(request.sharing);
}

bool Server::attach(ClientState& client, const Attach& request) {
  if (client.pending || (client.session != 0 && client.session != request.session)) {
    return answer(client, Answer{Status::BadRequest, "this connection holds a session already"});
  }
  auto found = sessions_.find(request.session);
  if (found != sessions_.end() &&
      !found->second.hosted->sameDefinition(request.tableLine, request.directory)) {
    return answer(client, Answer{Status::Mismatch,
                                 std::string("session ") + request.session + " is held as \"" +
                                     platform::printable(found->second.hosted->tableLine()) +
                                     "\", not \"" + platform::printable(request.tableLine) + "\""});
  }
  if (std::optional<Answer> refused = sharingRefusal(client, request)) {
    // A connection that holds the session keeps the claim it had.
    if (client.session != 0) {
      refused->reason += "; the program keeps its claim as " +
                         std::string(sharingName(client.sharing)) +
                         (client.key.empty() ? "" : " with its KEY$");
    }
    return answer(client, *refused);
  }
  if (client.session != 0) {
    // A connect again to the session held: the claim takes the new options.
    takeClaim(client, request);
    publishHolders(request.session);
    return answer(client, Answer{});
  }
  if (found == sessions_.end()) {
    auto hosted = std::make_unique<HostedSession>(request.session, request.tableLine,
                                                  request.directory, &done_);
    found = sessions_
                .emplace(request.session,
                         HeldSession{std::move(hosted), SessionState(request.session), {}, 0})
                .first;
  }
  HostedSession& hosted = *found->second.hosted;
  if (!hosted.connected() && hosted.transferRunning()) {
    return answer(client, Answer{Status::Unavailable, std::string("session ") + request.session +
                                                          ": a file transfer is still ending"});
  }
  if (!hosted.connected()) {
    // Opened in a thread of its own, so that a slow host holds up no other client; the
    // answer comes once it is open.
    client.pending = request;
    if (!hosted.opening()) hosted.startOpen();
    return true;
  }
  const int region = hosted.shareRegion();
  if (region < 0) return answer(client, Answer{Status::Unavailable, "cannot share the screen"});
  takeClaim(client, request);
  log(LogPriority::Info,
      processLabel(client.hello.program, client.pid) + " attached to session " + request.session);
  const bool sent = answer(client, Answer{}, region);
  platform::closeFd(region);
  publishHolders(request.session);  // one terminal more, or a program
  return sent;
}

bool Server::input(ClientState& client, const Message& request) {
  auto found = client.session == 0 ? sessions_.end() : sessions_.find(client.session);
  if (found == sessions_.end()) {
    return answer(client, Typed{tn3270::InputStatus::NotConnected, false});
  }
  if (client.readOnly) return answer(client, Typed{tn3270::InputStatus::Inhibited, true});
  if (std::optional<Answer> held = inputHeld(client)) return refuseHeld(client, *held);
  // The person who has taken the session over types to the host, intercepted or not.
  if (divertKey(client, request)) return answer(client, Typed{tn3270::InputStatus::Ok, false});
  tn3270::Session& s = *found->second.hosted->session();
  const tn3270::InputStatus status = std::visit(
      Overloaded{
          [&](const Type& m) { return s.type(m.text); },
          [&](const Press& m) { return s.press(m.key); },
          [&](const MoveCursor& m) { return s.moveCursor(m.address); },
          [&](const PutText& m) {
            return m.field ? s.putField(m.address, m.text) : s.putText(m.address, m.text);
          },
          [](const auto&) { return tn3270::InputStatus::NotConnected; },
      },
      request);
  // The session published the input as it took it: the client's next read sees it.
  return answer(client, Typed{status, false});
}

bool Server::transfer(ClientState& client, const Transfer& request, int fd) {
  auto found = client.session == 0 ? sessions_.end() : sessions_.find(client.session);
  std::string refusal;
  if (fd < 0) {
    refusal = "no local file came with the transfer";
  } else if (found == sessions_.end()) {
    refusal = "no session is attached";
  } else if (client.readOnly) {
    refusal = std::string("session ") + client.session + " is attached to read only";
  } else if (found->second.hosted->opening() || !found->second.hosted->connected()) {
    refusal = std::string("session ") + client.session + " is not connected";
  } else if (found->second.hosted->transferRunning()) {
    refusal = std::string("a file transfer already runs on session ") + client.session;
  }
  if (!refusal.empty()) {
    if (fd >= 0) platform::closeFd(fd);
    return answer(client, Answer{Status::Busy, refusal});
  }
  if (std::optional<Answer> held = inputHeld(client)) {
    // Not started: the program waits for the hand-back and asks again.
    platform::closeFd(fd);
    return refuseHeld(client, *held);
  }
  found->second.hosted->startTransfer(request, fd, client.fd, &done_);
  return true;  // the answer comes when the transfer has ended
}

// A program's cancel of the transfer it runs: the host is told to stop. The transfer's
// TransferDone is the answer; the cancel has none of its own.
bool Server::cancelTransfer(ClientState& client) {
  auto found = client.session == 0 ? sessions_.end() : sessions_.find(client.session);
  if (found != sessions_.end()) found->second.hosted->cancelTransfer(client.fd);
  return true;
}

// Each attach that waited for a session now open is taken again from the start: the sharing
// rules hold among the clients attached meanwhile.
void Server::answerOpens() {
  for (auto& [name, held] : sessions_) {
    HostedSession* hosted = held.hosted.get();
    if (!hosted->openFinished()) continue;
    std::string error;
    const bool opened = hosted->finishOpen(&error);
    log(opened ? LogPriority::Info : LogPriority::Warning,
        std::string("session ") + name +
            (opened ? " opened: " + sessionWhere(hosted->tableLine())
                    : " could not be opened: " + error));
    for (std::size_t i = 0; i < clients_.size();) {
      ClientState& c = clients_[i];
      if (!c.pending || c.pending->session != name) {
        ++i;
        continue;
      }
      const Attach request = *c.pending;
      c.pending.reset();
      const bool kept = opened ? attach(c, request)
                               : answer(c, Answer{Status::Unavailable,
                                                  std::string("session ") + name + ": " + error});
      if (kept) {
        ++i;
      } else {
        drop(i);
      }
    }
  }
}

void Server::answerTransfers() {
  for (auto& [name, held] : sessions_) {
    HostedSession* hosted = held.hosted.get();
    if (!hosted->transferFinished()) continue;
    int owner = -1;
    TransferDone done = hosted->takeTransfer(&owner);
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      if (clients_[i].fd == owner && !answer(clients_[i], done)) {
        drop(i);
        break;
      }
    }
  }
}

bool Server::claim(ClientState& client, const Claim& request) {
  auto found = client.session == 0 ? sessions_.end() : sessions_.find(client.session);
  if (found == sessions_.end()) {
    return answer(client, Answer{Status::BadRequest, "no session is attached"});
  }
  const Answer answered = found->second.state.claim(client.party(), request);
  if (answered.status == Status::Ok) publishHolders(client.session);
  return answer(client, answered);
}

// A person at a terminal takes the keyboard whatever the programs hold: RESERVE ends, and
// the others' input waits until the terminal hands back (or goes).
bool Server::takeOver(ClientState& client, const TakeOver& request) {
  auto found = client.session == 0 ? sessions_.end() : sessions_.find(client.session);
  if (found == sessions_.end()) {
    return answer(client, Answer{Status::BadRequest,
                                 "only a terminal attached to write takes a session over"});
  }
  const Answer answered = found->second.state.takeOver(client.party(), request.held);
  if (answered.status == Status::Ok) publishHolders(client.session);
  return answer(client, answered);
}

bool Server::refuseHeld(ClientState& client, const Answer& held) {
  if (held.status == Status::TakenOver && client.hello.role == Role::Program) {
    client.waitingSinceMs = platform::monotonicMs();
    publishHolders(client.session);  // the terminals show who waits
  }
  return answer(client, held);
}

void Server::expireWaits() {
  const std::int64_t now = platform::monotonicMs();
  const std::int64_t limit = std::chrono::milliseconds(kHandBackWait).count();
  for (ClientState& c : clients_) {
    if (c.waitingSinceMs != 0 && now - c.waitingSinceMs >= limit) {
      c.waitingSinceMs = 0;
      publishHolders(c.session);
    }
  }
}

std::optional<Answer> Server::inputHeld(const ClientState& client) const {
  auto found = sessions_.find(client.session);
  if (found == sessions_.end()) return std::nullopt;
  return found->second.state.inputHeld(client.party());
}

void Server::releaseClaims(const ClientState& client) {
  if (auto found = sessions_.find(client.session); found != sessions_.end()) {
    found->second.state.release(client.fd);
  }
}

bool Server::nameWindow(ClientState& client, const WindowName& request) {
  auto found = client.session == 0 ? sessions_.end() : sessions_.find(client.session);
  if (found == sessions_.end()) {
    return answer(client, Answer{Status::BadRequest, "no session is attached"});
  }
  found->second.state.nameWindow(client.party(), request);
  publishHolders(client.session);
  return answer(client, Answer{});
}

void Server::publishHolders(char session) {
  auto found = sessions_.find(session);
  if (found == sessions_.end()) return;
  std::uint32_t terminals = 0;
  for (const ClientState& c : clients_) {
    if (c.session == session && c.hello.role == Role::Terminal) ++terminals;
  }
  RegionHolders holders = found->second.state.holders(terminals);
  // The terminals ask for the listing again when their session's line of it has changed.
  if (ListedSession now = entryOf(session, found->second); now != found->second.listed) {
    found->second.listed = std::move(now);
    ++found->second.clientChanges;
  }
  holders.clientChanges = found->second.clientChanges;
  found->second.hosted->setHolders(holders);
}

ListedSession Server::entryOf(char name, const HeldSession& held) const {
  ListedSession entry;
  entry.session = name;
  entry.tableLine = held.hosted->tableLine();
  entry.connected = held.hosted->connected();
  held.state.describe(entry);
  for (const ClientState& c : clients_) {
    if (c.session != name) continue;
    ClientEntry client;
    client.pid = c.pid;
    client.program = c.hello.program;
    client.role = c.hello.role;
    client.sharing = c.sharing;
    client.readOnly = c.readOnly;
    held.state.describe(client, c.fd, c.waitingSinceMs != 0);
    entry.clients.push_back(std::move(client));
  }
  return entry;
}

Listing Server::listing() const {
  Listing list;
  for (const auto& [name, held] : sessions_) list.sessions.push_back(entryOf(name, held));
  return list;
}

void Server::drop(std::size_t index) {
  ClientState client = std::move(clients_[index]);
  clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
  releaseClaims(client);
  if (auto found = sessions_.find(client.session); found != sessions_.end()) {
    found->second.hosted->abandonTransfer(client.fd);
  }
  platform::closeFd(client.fd);
  listenPausedUntil_ = 0;  // its descriptor is free for the next client
  if (client.session != 0) {
    log(LogPriority::Info, processLabel(client.hello.program, client.pid) + " gone from session " +
                               client.session + " (its connection closed)");
    publishHolders(client.session);
  }
}

// A session whose host connection has ended and that no client uses any more is forgotten;
// the next attach opens it afresh.
void Server::forgetIdleSessions() {
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    const char name = it->first;
    const bool used = it->second.hosted->opening() ||
                      std::any_of(clients_.begin(), clients_.end(), [name](const ClientState& c) {
                        return c.session == name || (c.pending && c.pending->session == name);
                      });
    it = !used && !it->second.hosted->connected() ? sessions_.erase(it) : std::next(it);
  }
}

}  // namespace agent
