#include "sessions/link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <type_traits>
#include <variant>

#include "platform/detached_start.h"
#include "platform/local_socket.h"
#include "platform/pipe_directory.h"
#include "platform/poll_wait.h"
#include "platform/printable_text.h"
#include "platform/program_start.h"

namespace sessions::agent {
namespace {

constexpr int kStartLockWaitMs = 15000;
constexpr int kStartWaitMs = 10000;

bool noAgentThere(int error) {
  return error == ENOENT || error == ECONNREFUSED;
}

}  // namespace

std::string agentName() {
  const char* set = std::getenv("TALVOR_AGENT_NAME");
  return set != nullptr && *set != '\0' ? set : std::string(kDefaultAgentName);
}

std::string agentNameProblem(std::string_view name) {
  if (name.empty()) return "it is empty";
  if (name.size() > kMaxAgentNameLength)
    return "it is longer than " + std::to_string(kMaxAgentNameLength) + " characters";
  for (const char c : name) {
    if (c == '/') return "it holds a '/'";
    if (c <= ' ' || c > '~') return "it holds a space or a character that cannot be printed";
  }
  if (name.find("..") != std::string_view::npos) return "it holds \"..\"";
  return "";
}

bool agentPaths(AgentPaths* paths, std::string* error, bool create) {
  const std::string name = agentName();
  if (const std::string problem = agentNameProblem(name); !problem.empty()) {
    *error =
        "TALVOR_AGENT_NAME \"" + platform::printable(name) + "\" cannot name an agent: " + problem;
    return false;
  }
  std::string directory = platform::pipeDirectoryName();
  if (create && platform::pipeDirectory(&directory) != platform::kNoError) {
    *error = "the private pipe directory " + directory + " cannot be used";
    return false;
  }
  // A pipe's files are its encoded name (never with a '.') and that name with ".lock": an
  // agent's, ending in ".sock", ".start" and ".run", never meet one.
  const std::string base =
      directory + "/talvor-agent" + (name == kDefaultAgentName ? "" : "-" + name);
  paths->socket = base + ".sock";
  paths->startLock = base + ".start";
  paths->runLock = base + ".run";
  return true;
}

std::string agentProgram() {
  if (const char* set = std::getenv("TALVOR_AGENT"); set != nullptr && *set != '\0') return set;
  return platform::findProgram("talvor-agent", platform::programSearchDirectories());
}

std::unique_ptr<Link> Link::connect(const Hello& hello, Start start, std::string* error,
                                    bool* noAgent) {
  if (noAgent != nullptr) *noAgent = false;
  AgentPaths paths;
  if (!agentPaths(&paths, error, start == Start::IfNone)) return nullptr;
  platform::SocketResult c = platform::connectLocal(paths.socket);
  if (c.value < 0 && noAgentThere(c.error.number) && start == Start::IfNone) {
    // One starter at a time: whoever holds the lock starts the agent; the others find it.
    const int lock = platform::takeFileLock(paths.startLock, kStartLockWaitMs);
    c = platform::connectLocal(paths.socket);
    if (c.value < 0 && noAgentThere(c.error.number)) {
      const std::string program = agentProgram();
      std::string why;
      if (program.empty()) {
        why = "talvor-agent is not installed";
      } else if (platform::startDetached(program, {"talvor-agent"}, &why)) {
        const std::int64_t until = platform::monotonicMs() + kStartWaitMs;
        do {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          c = platform::connectLocal(paths.socket);
        } while (c.value < 0 && noAgentThere(c.error.number) && platform::monotonicMs() < until);
        if (c.value < 0)
          why = "talvor-agent did not start: " + std::string(std::strerror(c.error.number));
      }
      if (c.value < 0) {
        platform::dropFileLock(lock);
        *error = why;
        return nullptr;
      }
    }
    platform::dropFileLock(lock);
  }
  if (c.value < 0) {
    if (noAgentThere(c.error.number) && noAgent != nullptr) {
      *noAgent = true;
    } else {
      *error =
          "cannot reach talvor-agent at " + paths.socket + ": " + std::strerror(c.error.number);
    }
    return nullptr;
  }
  if (!platform::sameUserPeer(c.value)) {
    platform::closeFd(c.value);
    *error = paths.socket + " belongs to another user";
    return nullptr;
  }
  std::unique_ptr<Link> link(new Link(c.value));
  std::optional<Message> answer = link->request(hello, error);
  if (!answer) return nullptr;
  // A Welcome of the same version, a refusal with its reason, or something else.
  const bool welcomed = std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Welcome>) {
          if (m.version == kProtocolVersion) {
            link->agentPid_ = m.agentPid;
            return true;
          }
          *error = "talvor-agent speaks protocol version " + std::to_string(m.version) +
                   ", this program version " + std::to_string(kProtocolVersion);
        } else if constexpr (std::is_same_v<M, Answer>) {
          *error = "talvor-agent refused the hello: " + m.reason;
        } else {
          *error = "talvor-agent answered the hello with something else";
        }
        return false;
      },
      *answer);
  if (!welcomed) return nullptr;
  return link;
}

Link::~Link() {
  platform::closeFd(fd_);
}

bool Link::alive() const {
  return !platform::peerClosed(fd_);
}

std::string Link::goneReason() const {
  return "talvor-agent[" + std::to_string(agentPid_) + "] has gone";
}

bool Link::send(const Message& message) {
  return platform::sendPacket(fd_, encode(message), -1) == platform::PacketStatus::Done;
}

std::optional<Message> Link::request(const Message& message, std::string* error, int* fd,
                                     int passFd, int waitMs) {
  if (fd != nullptr) *fd = -1;
  const std::vector<std::uint8_t> bytes = encode(message);
  // The agent reads every request at once; a full socket means it has stopped reading.
  platform::PacketStatus sent = platform::sendPacket(fd_, bytes, passFd);
  if (sent == platform::PacketStatus::WouldBlock) {
    platform::PollEntry entry{fd_, false, true};
    platform::pollWait({&entry, 1}, kAnswerWaitMs);
    sent = platform::sendPacket(fd_, bytes, passFd);
  }
  std::vector<std::uint8_t> buffer(kMaxMessage);
  platform::Packet got;
  if (sent == platform::PacketStatus::Done) got = platform::receivePacket(fd_, buffer, waitMs);
  // An agent that refused the connection said why before it closed; a reset may be reported
  // before that answer.
  if (sent != platform::PacketStatus::Done || got.status == platform::PacketStatus::Closed)
    got = platform::receivePacket(fd_, buffer, 0);
  if (got.status != platform::PacketStatus::Done) {
    if (got.fd >= 0) platform::closeFd(got.fd);
    *error =
        got.status == platform::PacketStatus::WouldBlock && sent == platform::PacketStatus::Done
            ? "talvor-agent does not answer"
            : "talvor-agent has gone";
    return std::nullopt;
  }
  std::string why;
  std::optional<Message> answer = decode({buffer.data(), got.size}, &why);
  if (!answer) *error = "talvor-agent sent a message this program cannot read: " + why;
  if (fd != nullptr && answer) {
    *fd = got.fd;
  } else if (got.fd >= 0) {
    platform::closeFd(got.fd);
  }
  return answer;
}

}  // namespace sessions::agent
