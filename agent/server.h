// The agent's loop: it accepts clients on its socket, answers their requests, holds the shared
// sessions, and ends when it holds no session and no client (or when asked to stop).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/hosted_session.h"
#include "agent/protocol_names.h"
#include "agent/session_state.h"
#include "platform/descriptor_limit.h"
#include "sessions/link.h"
#include "sessions/protocol.h"

namespace agent {

struct ClientState {
  int fd = -1;
  std::uint32_t pid = 0;
  bool greeted = false;
  Hello hello;
  char session = 0;  // attached session, 0 for none
  Sharing sharing = kDefaultSharing;
  std::string key;
  bool readOnly = false;
  std::optional<Attach> pending;  // an attach that waits for its session to open
  // When a person's take-over held back this program's write, which it then waits to send
  // again after the hand-back; 0: it does not wait.
  std::int64_t waitingSinceMs = 0;

  Party party() const { return {fd, pid, hello.program, hello.role, sharing, key, readOnly}; }
};

class Server {
 public:
  // Takes the run lock and listens, or serves listener, a socket on paths.socket that a
  // service manager passed (socket activation) and keeps; false with a reason (another agent
  // runs, for instance).
  bool start(const AgentPaths& paths, std::string* error, int listener = -1);
  // Runs until there is nothing left to hold or a stop is asked for; returns the exit status.
  int run();
  ~Server();

 private:
  // When the loop must look again without an event (monotonic ms), -1 for never.
  std::int64_t nextDeadline(std::int64_t idleSince) const;
  void accept();
  // Answers a connection it does not take with the reason, closes it, and logs the refusal on
  // standard error.
  void refuse(int fd, const std::string& reason);
  // False when the client is to be dropped.
  bool serve(ClientState& client);
  bool answer(ClientState& client, const Message& message, int passFd = -1);
  // Attaches the client, or for the session it holds already takes the request's options as
  // its claim (no region comes with that answer).
  bool attach(ClientState& client, const Attach& request);
  // Why the sharing rules forbid the claim among the others attached, or nothing.
  std::optional<Answer> sharingRefusal(const ClientState& client, const Attach& request) const;
  void takeClaim(ClientState& client, const Attach& request);
  bool detach(ClientState& client);
  bool closeSession(ClientState& client, const Close& request);
  bool stop(ClientState& client);
  bool input(ClientState& client, const Message& request);
  bool claim(ClientState& client, const Claim& request);
  bool nameWindow(ClientState& client, const WindowName& request);
  bool takeOver(ClientState& client, const TakeOver& request);
  // Answers a write held back; a program held back by a take-over now waits for the hand-back.
  bool refuseHeld(ClientState& client, const Answer& held);
  // Programs that have waited for a hand-back as long as they do wait no more.
  void expireWaits();
  // Why the client's input may not reach the session now, or nothing when it may.
  std::optional<Answer> inputHeld(const ClientState& client) const;
  bool transfer(ClientState& client, const Transfer& request, int fd);
  bool cancelTransfer(ClientState& client);
  void answerTransfers();
  void answerOpens();
  Listing listing() const;
  void drop(std::size_t index);
  void releaseClaims(const ClientState& client);
  void publishHolders(char session);
  void forgetIdleSessions();

  // The key and close intercepts (server_intercepts.cpp).
  bool interceptKeys(ClientState& client, const InterceptKeys& request);
  bool nextKey(ClientState& client);
  bool postIntercept(ClientState& client, const PostIntercept& request);
  bool watchClose(ClientState& client, const WatchClose& request);
  // A terminal's key that an intercepting program takes instead of the host.
  bool divertKey(const ClientState& client, const Message& request);

  AgentPaths paths_;
  int listenFd_ = -1;
  bool ownSocketFile_ = true;  // false: the service manager's, left in place at the end
  int runLock_ = -1;
  int stopFd_ = -1;
  bool stopping_ = false;
  std::size_t maxClients_ = 0;
  platform::SpareDescriptor spare_;
  // Until then the socket is not listened to: at the open-file limit without the spare; 0
  // while it is.
  std::int64_t listenPausedUntil_ = 0;
  // Rung by a session that has opened, ended a transfer or lost its host connection.
  platform::Waker done_;
  std::vector<ClientState> clients_;
  // A session the agent holds: its host connection and what its clients claim of it.
  struct HeldSession {
    std::unique_ptr<HostedSession> hosted;
    SessionState state;
    // The session's line of the listing as last published, and how often it changed.
    ListedSession listed;
    std::uint32_t clientChanges = 0;
  };
  ListedSession entryOf(char name, const HeldSession& held) const;
  std::map<char, HeldSession> sessions_;
};

}  // namespace agent
