// talvor-agent: holds the shared host sessions of one user. Without options it runs the agent
// (programs start it on demand); --list, --close X and --stop talk to the running one, --log
// shows what it has logged.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "agent/agent_log.h"
#include "agent/server.h"
#include "platform/detached_start.h"
#include "platform/local_socket.h"
#include "platform/printable_text.h"
#include "platform/process_info.h"
#include "platform/socket_activation.h"
#include "sessions/agent_client.h"
#include "sessions/link.h"
#include "sessions/listing.h"

namespace {

constexpr const char* kUsage =
    "usage: talvor-agent [-L NAME] [--list | --close X | --stop | --log | --help | --version]\n";

std::string helpText() {
  return std::string(kUsage) +
         "Holds the shared host sessions of one user (the session table's share=yes lines):\n"
         "the programs start it when they need it, and it ends once it holds no session and\n"
         "no program is attached. Without an option it runs the agent.\n"
         "  -L NAME      the agent of that name, one of several of the user's, each with its\n"
         "               own socket, sessions and log (as TALVOR_AGENT_NAME=NAME does)\n"
         "  --list       show its sessions and the programs attached\n"
         "  --close X    close session X, whatever the programs hold\n"
         "  --stop       close every session and end the agent\n"
         "  --log        show what the agent has logged: what it did and why it ended\n"
         "               (" +
         agent::agentLogPath() +
         "; under systemd, the journal)\n"
         "  --help       show this text\n"
         "  --version    show the version\n"
         "See talvor-agent(1).\n";
}

int fail(const std::string& text) {
  std::fprintf(stderr, "talvor-agent: %s\n", text.c_str());
  return 1;
}

int runAgent() {
  // Under systemd's socket activation the socket comes with the start (descriptor 3).
  const platform::ActivatedSocket passed = platform::activatedSocket();
  platform::closeInheritedDescriptors(passed.fd);
  if (::chdir("/") != 0) return fail("cannot change to /");
  // Traces come from the session's table line, not from the first starter's environment.
  ::unsetenv("TALVOR_TRACE");
  agent::openLog();
  std::string error = passed.error;
  sessions::agent::AgentPaths paths;
  agent::Server server;
  if (!error.empty() || !sessions::agent::agentPaths(&paths, &error) ||
      !server.start(paths, &error, passed.fd)) {
    agent::log(agent::LogPriority::Error, "did not start: " + error);
    return 1;
  }
  // The program that started it, while it is still its parent.
  const pid_t parent = platform::parentProcess();
  agent::log(agent::LogPriority::Notice,
             "started by " + agent::processLabel(platform::processName(parent), parent) +
                 (passed.fd >= 0 ? ", serving the socket it was passed, " : ", listening on ") +
                 paths.socket);
  return server.run();
}

// The log, the older half first; where to look instead when there is none.
int showLog() {
  const std::string path = agent::agentLogPath();
  bool any = false;
  for (const std::string& name : {path + ".old", path}) {
    std::ifstream file(name);
    if (!file) continue;
    any = true;
    std::cout << file.rdbuf();
  }
  if (!any) {
    std::cout << "talvor-agent has no log in " << (path.empty() ? "the state folder" : path)
              << " (an agent that systemd runs logs to the journal: journalctl --user -u "
                 "talvor-agent)\n";
  }
  std::cout.flush();
  return 0;
}

// How the messages name the agent meant: "talvor-agent", or "talvor-agent -L farm".
std::string agentLabel() {
  const std::string name = sessions::agent::agentName();
  return name == sessions::agent::kDefaultAgentName ? "talvor-agent" : "talvor-agent -L " + name;
}

// What talvor-agent --list, --stop and --close ask the running agent.
enum class Control { List, Stop, Close };

// The agent's answer to a control request: 0, or the failure said.
int answered(const sessions::Reply& r) {
  if (r.heard == sessions::Heard::Nothing) return fail(r.reason);
  if (r.heard == sessions::Heard::Other) return fail("unexpected answer");
  if (r.status != sessions::agent::Status::Ok) return fail(r.reason);
  return 0;
}

int control(Control request, char session = 0) {
  std::string error;
  bool none = false;
  auto client = sessions::AgentClient::connect(
      {sessions::agent::kProtocolVersion, sessions::agent::Role::Control, "talvor-agent"},
      sessions::agent::Start::Never, &error, &none);
  if (!client) {
    if (none && request == Control::List) {
      std::printf("%s is not running\n", agentLabel().c_str());
      return 0;
    }
    return fail(none ? agentLabel() + " is not running" : error);
  }
  switch (request) {
    case Control::List: {
      sessions::Answered<sessions::agent::Listing> listing = client->list();
      if (!listing.value) return answered(listing.reply);
      std::fputs(sessions::agent::formatListing(*listing.value).c_str(), stdout);
      return 0;
    }
    case Control::Close:
      return answered(client->close(session));
    case Control::Stop:
      if (const int status = answered(client->stop()); status != 0) return status;
      // Back once the agent has closed everything and gone.
      std::vector<std::uint8_t> buffer(sessions::agent::kMaxMessage);
      platform::receivePacket(client->fd(), buffer, 10000);
      return 0;
  }
  return 0;
}

// A name that cannot name an agent, refused before anything is named after it.
int refuseName(const char* given, const std::string& name, const std::string& problem) {
  std::fprintf(stderr, "talvor-agent: %s \"%s\" cannot name an agent: %s\n", given,
               platform::printable(name).c_str(), problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // -L NAME chooses the agent for this process and for the sessions it starts, as the
  // environment does.
  if (argc >= 3 && std::strcmp(argv[1], "-L") == 0) {
    if (const std::string problem = sessions::agent::agentNameProblem(argv[2]); !problem.empty())
      return refuseName("-L", argv[2], problem);
    ::setenv("TALVOR_AGENT_NAME", argv[2], 1);
    argv += 2;
    argc -= 2;
  }
  const std::string option = argc > 1 ? argv[1] : "";
  if (option != "--help" && option != "-h" && option != "--version") {
    const std::string name = sessions::agent::agentName();
    if (const std::string problem = sessions::agent::agentNameProblem(name); !problem.empty())
      return refuseName("TALVOR_AGENT_NAME", name, problem);
  }
  if (argc == 1) return runAgent();
  if (option == "--list" && argc == 2) return control(Control::List);
  if (option == "--stop" && argc == 2) return control(Control::Stop);
  if (option == "--log" && argc == 2) return showLog();
  if ((option == "--help" || option == "-h") && argc == 2) {
    std::fputs(helpText().c_str(), stdout);
    return 0;
  }
  if (option == "--version" && argc == 2) {
    std::printf("talvor-agent %s\n", TALVOR_VERSION);
    return 0;
  }
  if (option == "--close" && argc == 3 && std::strlen(argv[2]) == 1) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(argv[2][0])));
    if (letter >= 'A' && letter <= 'Z') return control(Control::Close, letter);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
