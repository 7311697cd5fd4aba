// talvor-agent: holds the shared host sessions of one user. Without options it runs the agent
// (programs start it on demand); --list, --close X and --stop talk to the running one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "agent/link.h"
#include "agent/listing.h"
#include "agent/server.h"
#include "platform/detached_start.h"
#include "platform/local_socket.h"

namespace {

constexpr const char* kUsage = "usage: talvor-agent [--list | --close X | --stop]\n";

int fail(const std::string& text) {
  std::fprintf(stderr, "talvor-agent: %s\n", text.c_str());
  return 1;
}

int runAgent() {
  platform::closeInheritedDescriptors();
  if (::chdir("/") != 0) return fail("cannot change to /");
  // Traces come from the session's table line, not from the first starter's environment.
  ::unsetenv("TALVOR_TRACE");
  std::string error;
  agent::AgentPaths paths;
  if (!agent::agentPaths(&paths, &error)) return fail(error);
  agent::Server server;
  if (!server.start(paths, &error)) return fail(error);
  return server.run();
}

int control(const agent::Message& request) {
  std::string error;
  bool none = false;
  auto link = agent::Link::connect({agent::kProtocolVersion, agent::Role::Control, "talvor-agent"},
                                   agent::Start::Never, &error, &none);
  if (!link) {
    if (none && std::holds_alternative<agent::List>(request)) {
      std::fputs("talvor-agent is not running\n", stdout);
      return 0;
    }
    return fail(none ? "talvor-agent is not running" : error);
  }
  std::optional<agent::Message> answer = link->request(request, &error);
  if (!answer) return fail(error);
  if (const agent::Listing* l = std::get_if<agent::Listing>(&*answer)) {
    std::fputs(agent::formatListing(*l).c_str(), stdout);
    return 0;
  }
  const agent::Answer* a = std::get_if<agent::Answer>(&*answer);
  if (a == nullptr) return fail("unexpected answer");
  if (a->status != agent::Status::Ok) return fail(a->reason);
  if (std::holds_alternative<agent::Stop>(request)) {
    // Back once the agent has closed everything and gone.
    std::vector<std::uint8_t> buffer(agent::kMaxMessage);
    platform::receivePacket(link->fd(), buffer, 10000);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return runAgent();
  const std::string option = argv[1];
  if (option == "--list" && argc == 2) return control(agent::List{});
  if (option == "--stop" && argc == 2) return control(agent::Stop{});
  if (option == "--close" && argc == 3 && std::strlen(argv[2]) == 1) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(argv[2][0])));
    if (letter >= 'A' && letter <= 'Z') return control(agent::Close{letter});
  }
  std::fputs(kUsage, stderr);
  return 2;
}
