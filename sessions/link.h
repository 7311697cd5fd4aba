// A client's connection to the session agent: find it, start it when asked to, say hello, and
// ask it things one request at a time.
//
//   std::string error;
//   auto link = agent::Link::connect({.program = "talvor"}, agent::Start::IfNone, &error);
//   if (!link) fail(error);
//   std::optional<agent::Message> answer = link->request(agent::List{}, &error);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sessions/protocol.h"

namespace sessions::agent {

// Which of the user's agents a client means: $TALVOR_AGENT_NAME, or the default name when it
// is unset or empty. Each name is an agent of its own (its socket, its sessions, its listing);
// the default one's files carry no name.
constexpr std::string_view kDefaultAgentName = "default";
constexpr std::size_t kMaxAgentNameLength = 32;
std::string agentName();
// Why name cannot name an agent ("it holds a '/'"), or "" when it can: 1 to 32 printable
// characters other than space and '/', without "..".
std::string agentNameProblem(std::string_view name);

// The agent's files in the user's private pipe directory.
struct AgentPaths {
  std::string socket;     // where the agent listens
  std::string startLock;  // held by a client while it starts the agent
  std::string runLock;    // held by the running agent for its whole life
};
// The files of the agent agentName() names. With create, the directory is made when missing
// (and refused when unsafe); without, its files are only named, for a look whether an agent
// runs. False with a reason for an unusable directory or name.
bool agentPaths(AgentPaths* paths, std::string* error, bool create = true);

enum class Start { Never, IfNone };

class Link {
 public:
  // Connects and says hello. With Start::Never and no agent running, returns nullptr with
  // *noAgent set and no error. A protocol version mismatch is an error naming both versions.
  static std::unique_ptr<Link> connect(const Hello& hello, Start start, std::string* error,
                                       bool* noAgent = nullptr);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Sends one request (with passFd beside it when >= 0) and waits for its answer, up to two
  // minutes or, with waitMs -1, for as long as the agent lives; a descriptor passed with the
  // answer goes to *fd (the caller owns it). Nothing, with a reason, when the agent has gone.
  std::optional<Message> request(const Message& message, std::string* error, int* fd = nullptr,
                                 int passFd = -1, int waitMs = kAnswerWaitMs);
  static constexpr int kAnswerWaitMs = 120000;
  // Sends a message that has no answer, from another thread while a request waits for its
  // own (CancelTransfer); false when the agent does not take it.
  bool send(const Message& message);

  int fd() const { return fd_; }
  std::uint32_t agentPid() const { return agentPid_; }
  // False once the agent's end has closed: the agent ended, or dropped this client.
  bool alive() const;
  // Why a session held in the agent ended with it: "talvor-agent[4321] has gone".
  std::string goneReason() const;

 private:
  explicit Link(int fd) : fd_(fd) {}
  int fd_;
  std::uint32_t agentPid_ = 0;
};

// The program started as the agent: $TALVOR_AGENT when set, else talvor-agent beside the
// calling program or its library, else on PATH.
std::string agentProgram();

}  // namespace sessions::agent
