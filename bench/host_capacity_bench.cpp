// How many sessions one talvor-host serves and what they cost the others, in one run against
// one host process on a loopback port:
//   - a small client (one thread, one epoll set) takes 1 000, 5 000 and 10 000 sessions to the
//     READY prompt, each a classic TN3270 negotiation and a logon;
//   - the probe, the library in this process on a session of its own, presses Enter and waits
//     for the keyboard (SENDKEY @E + WAIT): alone, beside 10 000 idle sessions, and beside
//     1 000 sessions that each press Enter ten times a second (10 000 Enters a second);
//   - the peer: 100 s3270 processes, one a session, taken to READY, against 100 sessions of
//     the small client;
//   - after the cases, a fresh host's resident memory with 10 000 sessions against without.
//
//   build-bench/bench/host_capacity_bench   (scripts/bench builds and runs it)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/session_fleet.h"
#include "ehllapi/hllapi.h"

extern char** environ;

namespace {

constexpr int kMaxSessions = 12000;
constexpr int kPressPeriodMs = 100;

// talvor-host as a child process on a free loopback port; its log goes nowhere.
class HostProcess {
 public:
  HostProcess() {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string max = "--max-sessions=" + std::to_string(kMaxSessions);
    char* argv[] = {const_cast<char*>(TALVOR_HOST), const_cast<char*>("--listen=127.0.0.1:0"),
                    max.data(), nullptr};
    if (posix_spawn(&pid_, TALVOR_HOST, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char line[128] = {};
    FILE* from = ::fdopen(out[0], "r");
    if (pid_ > 0 && from && std::fgets(line, sizeof line, from)) {
      std::string text(line);  // "listening on 127.0.0.1:PORT\n"
      port_ = std::uint16_t(std::atoi(text.substr(text.rfind(':') + 1).c_str()));
    }
    if (from) std::fclose(from);
  }
  ~HostProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  bool ok() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  // Resident memory in KiB, from /proc.
  long residentKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string word;
    while (status >> word)
      if (word == "VmRSS:") {
        long kb = 0;
        status >> kb;
        return kb;
      }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

HostProcess* host = nullptr;

// The probe's session, logged on once and left at READY.
bool probeReady(bench::Library& library) {
  static bool loggedOn = false;
  if (!library.connect("A")) return false;
  if (!loggedOn) loggedOn = library.logOn();
  return loggedOn && library.atReady();
}

void probeLoop(benchmark::State& state) {
  bench::Library library;
  if (!probeReady(library)) {
    state.SkipWithError("the probe cannot log on");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_SENDKEY, "@E") != 0 || library.call(HLLAPI_WAIT, " ") != 0)
      state.SkipWithError("SENDKEY and WAIT failed");
  }
}

void probeAlone(benchmark::State& state) {
  probeLoop(state);
}

void probeBesideIdle(benchmark::State& state) {
  bench::SessionFleet fleet(host->port());
  if (!fleet.open(std::size_t(state.range(0)))) {
    state.SkipWithError(fleet.error().c_str());
    return;
  }
  probeLoop(state);
}

void probeBesideEnter(benchmark::State& state) {
  bench::SessionFleet fleet(host->port());
  if (!fleet.open(std::size_t(state.range(0)))) {
    state.SkipWithError(fleet.error().c_str());
    return;
  }
  std::atomic<bool> stop{false};
  bool pressed = true;
  std::thread load([&] { pressed = fleet.pressEnter(kPressPeriodMs, stop); });
  probeLoop(state);
  stop = true;
  load.join();
  if (!pressed) state.SkipWithError(fleet.error().c_str());
}

void sessionsToReady(benchmark::State& state) {
  for (auto _ : state) {
    bench::SessionFleet fleet(host->port());
    if (!fleet.open(std::size_t(state.range(0)))) {
      state.SkipWithError(fleet.error().c_str());
      return;
    }
    state.PauseTiming();
    fleet.close();
    state.ResumeTiming();
  }
}

// The peer: one s3270 process for each session, as a farm of s3270 scripts has, logged on to
// READY. They connect from one address, so at most as many negotiate at once as the host
// allows one address.
void s3270ToReady(benchmark::State& state) {
  constexpr std::size_t kAtOnce = 8;
  const std::string address = "127.0.0.1:" + std::to_string(host->port());
  for (auto _ : state) {
    std::vector<std::unique_ptr<bench::S3270>> processes;
    while (processes.size() < std::size_t(state.range(0))) {
      const std::size_t first = processes.size();
      while (processes.size() < std::min(first + kAtOnce, std::size_t(state.range(0))))
        processes.push_back(std::make_unique<bench::S3270>(address));
      for (std::size_t i = first; i < processes.size(); ++i) {
        if (!processes[i]->logOn()) {
          state.SkipWithError("an s3270 did not log on");
          return;
        }
      }
    }
    state.PauseTiming();
    processes.clear();  // each ends at the end of its input
    state.ResumeTiming();
  }
}

void registerAll() {
  bench::addCase("probe alone: SENDKEY @E + WAIT", probeAlone);
  bench::addCase("probe beside idle sessions", probeBesideIdle)->Arg(10000);
  bench::addCase("probe beside sessions pressing Enter", probeBesideEnter)->Arg(1000);
  bench::addCase("sessions to READY", sessionsToReady)
      ->Arg(100)
      ->Arg(1000)
      ->Arg(5000)
      ->Arg(10000)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  bench::addCase("s3270 processes to READY", s3270ToReady)
      ->Arg(100)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

const std::vector<bench::Ratio> kRatios = {
    {"probe beside 10 000 idle sessions / alone",
     {"probe beside idle sessions/10000"},
     {"probe alone: SENDKEY @E + WAIT"},
     1.5},
    {"probe beside 1 000 sessions pressing Enter / alone",
     {"probe beside sessions pressing Enter/1000"},
     {"probe alone: SENDKEY @E + WAIT"},
     3},
    {"10 000 sessions to READY / 1 000",
     {"sessions to READY/10000"},
     {"sessions to READY/1000"},
     12},
    {"5 000 sessions to READY / 1 000", {"sessions to READY/5000"}, {"sessions to READY/1000"}, 0},
    {"100 sessions to READY / 100 s3270 processes",
     {"sessions to READY/100"},
     {"s3270 processes to READY/100"},
     1},
};

// A fresh host's memory for 10 000 sessions beyond its memory without them.
void reportMemory() {
  HostProcess fresh;
  bench::SessionFleet fleet(fresh.port());
  long before = fresh.residentKb();
  if (!fresh.ok() || !fleet.open(10000)) {
    std::printf("host RSS per session: no figure (%s)\n", fleet.error().c_str());
    return;
  }
  double perSession = double(fresh.residentKb() - before) * 1024 / 10000;
  std::printf("%-58s %9.0f %7d  %s\n", "host RSS per session, 10 000 sessions (bytes)", perSession,
              8192, perSession < 8192 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  // The client holds a descriptor per session as the host does.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  ::signal(SIGPIPE, SIG_IGN);
  HostProcess started;
  if (!started.ok()) {
    std::fprintf(stderr, "host_capacity_bench: cannot start %s\n", TALVOR_HOST);
    return 1;
  }
  host = &started;
  std::string table = "/tmp/host_capacity_bench." + std::to_string(::getpid());
  {
    std::ofstream out(table);
    out << "A PROBE tn3270://127.0.0.1:" << started.port() << "\n";
  }
  ::setenv("TALVOR_SESSIONS", table.c_str(), 1);
  bench::runBenchmarks(argc, argv, registerAll, "figure (ours / alone or 1 000)", kRatios);
  reportMemory();
  std::remove(table.c_str());
  return 0;
}
