// What shared sessions cost as they grow, in one run against one demo host on a loopback TCP
// port, with agents that this process starts on demand as a program would (one for each
// TALVOR_AGENT_NAME):
//   - an agent's resident memory for each session beyond its first (25 more);
//   - the wake-ups of idle agents that hold 100 sessions between them over 10 s, counted from
//     /proc (the voluntary context switches of all their threads): an idle agent sleeps;
//   - the time to open 26 sessions in each of 40 agents (1 040 sessions) against 4 agents,
//     in interleaved rounds.
//
//   build-bench/bench/agent_scale_bench   (scripts/bench builds and runs it)
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "ehllapi/hllapi.h"
#include "platform/local_socket.h"
#include "sessions/link.h"

namespace {

constexpr int kLetters = 26;
constexpr int kIdleSessions = 100;
constexpr std::chrono::seconds kIdleWindow{10};
constexpr int kFewAgents = 4;
constexpr int kManyAgents = 40;
constexpr int kRounds = 3;

void useAgent(const std::string& name) {
  ::setenv("TALVOR_AGENT_NAME", name.c_str(), 1);
}

// Opens sessions A up to the count in the agent named, each by a CONNECT_PS as a program
// does; RESET_SYSTEM then ends this program's use of them, and they stay in the agent.
bool openSessions(const std::string& agentName, int count) {
  useAgent(agentName);
  bench::Library library;
  for (int i = 0; i < count; ++i) {
    const std::string letter(1, char('A' + i));
    if (!library.connect(letter.c_str())) {
      std::fprintf(stderr, "agent_scale_bench: agent %s: session %s did not open\n",
                   agentName.c_str(), letter.c_str());
      return false;
    }
  }
  library.call(HLLAPI_RESET_SYSTEM, " ");
  return true;
}

// The process id of the agent named, 0 when none runs.
std::uint32_t agentPid(const std::string& agentName) {
  useAgent(agentName);
  std::string error;
  auto link = sessions::agent::Link::connect(
      {sessions::agent::kProtocolVersion, sessions::agent::Role::Control, "bench"},
      sessions::agent::Start::Never, &error);
  return link ? link->agentPid() : 0;
}

void stopAgent(const std::string& agentName) {
  useAgent(agentName);
  std::string error;
  auto link = sessions::agent::Link::connect(
      {sessions::agent::kProtocolVersion, sessions::agent::Role::Control, "bench"},
      sessions::agent::Start::Never, &error);
  sessions::agent::AgentPaths paths;
  if (!link || !link->request(sessions::agent::Stop{}, &error) ||
      !sessions::agent::agentPaths(&paths, &error))
    return;
  std::vector<std::uint8_t> buffer(sessions::agent::kMaxMessage);
  platform::receivePacket(link->fd(), buffer, 10000);
  // Gone once its socket file is: it closes its clients first.
  for (int look = 0; look < 1000 && ::access(paths.socket.c_str(), F_OK) == 0; ++look)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A number from a /proc status file: the value after `field`, -1 when there is none.
long statusField(const std::string& path, const std::string& field) {
  std::ifstream status(path);
  std::string word;
  while (status >> word)
    if (word == field) {
      long value = -1;
      status >> value;
      return value;
    }
  return -1;
}

long residentKb(std::uint32_t pid) {
  return statusField("/proc/" + std::to_string(pid) + "/status", "VmRSS:");
}

// The voluntary context switches of all the process's threads so far.
long wakeUps(std::uint32_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  long sum = 0;
  DIR* dir = ::opendir(tasks.c_str());
  if (dir == nullptr) return -1;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    sum += std::max(
        0L, statusField(tasks + "/" + entry->d_name + "/status", "voluntary_ctxt_switches:"));
  }
  ::closedir(dir);
  return sum;
}

// A figure with its target (the most it may be) and whether it is met.
void report(const char* what, double figure, double target, int decimals = 0) {
  std::printf("%-62s %9.*f %9.0f  %s\n", what, decimals, figure, target,
              figure <= target ? "met" : "NOT met");
}

void memoryPerSession() {
  const std::string name = "bench-memory";
  if (!openSessions(name, 1)) return;
  const std::uint32_t pid = agentPid(name);
  const long one = residentKb(pid);
  if (!openSessions(name, kLetters)) return;
  const long all = residentKb(pid);
  stopAgent(name);
  report("agent RSS per further session, 26 against 1 (bytes)",
         double(all - one) * 1024 / (kLetters - 1), 48 * 1024);
}

void idleWakeUps() {
  std::vector<std::string> names;
  for (int held = 0; held < kIdleSessions; held += kLetters) {
    names.push_back("bench-idle-" + std::to_string(names.size()));
    if (!openSessions(names.back(), std::min(kLetters, kIdleSessions - held))) return;
  }
  std::vector<std::uint32_t> pids;
  for (const std::string& name : names) pids.push_back(agentPid(name));
  // What the last look at each agent stirred has settled.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  long before = 0;
  for (std::uint32_t pid : pids) before += wakeUps(pid);
  std::this_thread::sleep_for(kIdleWindow);
  long after = 0;
  for (std::uint32_t pid : pids) after += wakeUps(pid);
  for (const std::string& name : names) stopAgent(name);
  report("wake-ups of idle agents holding 100 sessions, over 10 s", double(after - before), 0);
}

// Opens 26 sessions in each of `agents` agents, one agent after another; the seconds taken.
double openAgents(int agents, int round) {
  std::vector<std::string> names;
  for (int i = 0; i < agents; ++i)
    names.push_back("bench-farm-" + std::to_string(round) + "-" + std::to_string(i));
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& name : names)
    if (!openSessions(name, kLetters)) return -1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const std::string& name : names) stopAgent(name);
  return seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void agentFarm() {
  std::vector<double> few, many;
  for (int round = 0; round < kRounds; ++round) {
    few.push_back(openAgents(kFewAgents, 2 * round));
    many.push_back(openAgents(kManyAgents, 2 * round + 1));
    if (few.back() < 0 || many.back() < 0) return;
  }
  std::printf("%-62s %9.3f\n", "4 agents x 26 sessions open (s, median)", median(few));
  std::printf("%-62s %9.3f\n", "40 agents x 26 sessions open (s, median)", median(many));
  report("40 agents x 26 sessions / 4 agents x 26", median(many) / median(few), 12, 2);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The demo host in this process holds a descriptor for every session.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  bench::BenchHost demo("agent_scale_bench");
  std::string table;
  for (int i = 0; i < kLetters; ++i)
    table += std::string(1, char('A' + i)) + " S" + char('A' + i) + " tn3270://" + demo.address() +
             " share=yes\n";
  if (!demo.ok() || !demo.useSessions(table)) return 1;
  ::setenv("TALVOR_PIPE_DIR", demo.path("pipes").c_str(), 1);
  ::setenv("XDG_STATE_HOME", demo.dir().c_str(), 1);  // the agents' logs
  ::setenv("TALVOR_AGENT", TALVOR_AGENT_PROGRAM, 1);
  ::unsetenv("TALVOR_SHARE");
  std::printf("%-62s %9s %9s\n", "figure", "ours", "target");
  memoryPerSession();
  idleWakeUps();
  agentFarm();
  return 0;
}
