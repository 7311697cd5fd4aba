// Shared sessions against private ones, side by side in one run on one demo host on a loopback
// TCP port: session A lives in this process, session B (share=yes) in the session agent that
// the benchmark starts on demand, as a program would.
//   - COPY_PS of the full screen: private, and shared (read from the agent's shared screen);
//   - SENDKEY @E + WAIT: private, and shared (the key over the agent's socket, the wait on the
//     shared screen's futex word);
//   - the floor of one SEQPACKET round trip, which a shared SENDKEY may add to a private one.
//
//   build-bench/bench/shared_session_bench      (scripts/bench builds and runs it)
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "ehllapi/hllapi.h"
#include "tests/ehllapi/demo_hosts.h"

namespace {

struct Library {
  char data[4096];
  std::uint16_t call(std::uint16_t function, const char* text, std::uint16_t length) {
    std::memcpy(data, text, std::strlen(text) + 1);
    std::uint16_t position = 0;
    hllapiBounded(&function, data, sizeof data, &length, &position);
    return position;
  }
  // Connects to the session, logging on when it is not at the READY prompt yet.
  bool connect(const char* session) {
    if (call(HLLAPI_CONNECT_PS, session, 1) != 0 || call(HLLAPI_WAIT, " ", 1) != 0) return false;
    if (call(HLLAPI_SEARCH_PS, "READY", 5) == 0) return true;
    return call(HLLAPI_SENDKEY, "DEMO@TDEMO@E", 12) == 0 && call(HLLAPI_WAIT, " ", 1) == 0 &&
           call(HLLAPI_SEARCH_PS, "READY", 5) == 0;
  }
};

void copyPs(benchmark::State& state, const char* session) {
  Library library;
  if (!library.connect(session)) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_COPY_PS, " ", 1) != 0) state.SkipWithError("COPY_PS failed");
  }
  library.call(HLLAPI_DISCONNECT_PS, " ", 1);
}

void enterWait(benchmark::State& state, const char* session) {
  Library library;
  if (!library.connect(session)) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_SENDKEY, "@E", 2) != 0 || library.call(HLLAPI_WAIT, " ", 1) != 0) {
      state.SkipWithError("SENDKEY and WAIT failed");
    }
  }
  library.call(HLLAPI_DISCONNECT_PS, " ", 1);
}

// A small request and a small answer between two threads over SEQPACKET.
void seqpacketRoundTrip(benchmark::State& state) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  std::thread echo([fd = pair[1]] {
    char buffer[64];
    for (;;) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0 || ::send(fd, buffer, 4, MSG_NOSIGNAL) != 4) return;
    }
  });
  char buffer[64] = "\x06\x2a";
  for (auto _ : state) {
    if (::send(pair[0], buffer, 2, MSG_NOSIGNAL) != 2 || ::recv(pair[0], buffer, 64, 0) != 4) {
      state.SkipWithError("round trip failed");
    }
  }
  ::shutdown(pair[0], SHUT_RDWR);
  echo.join();
  ::close(pair[0]);
  ::close(pair[1]);
}

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          !run.error_occurred) {
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-58s %9s %7s\n", "figure (shared / private)", "ratio", "target");
    ratio("COPY_PS shared / private", seconds("shared: COPY_PS full screen"),
          seconds("private: COPY_PS full screen"), 1.5);
    ratio("SENDKEY @E + WAIT shared / (private + SEQPACKET round trip)",
          seconds("shared: SENDKEY @E + WAIT"),
          seconds("private: SENDKEY @E + WAIT") + seconds("raw SEQPACKET round trip"), 1.0);
  }

 private:
  double seconds(const std::string& name) { return seconds_.count(name) != 0 ? seconds_[name] : 0; }
  void ratio(const char* what, double top, double bottom, double target) {
    if (top == 0 || bottom == 0) return;
    std::printf("%-58s %9.2f %7.2g  %s\n", what, top / bottom, target,
                top / bottom <= target ? "met" : "NOT met");
  }
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  ehllapi::testing_support::TcpDemoHost demo;
  if (!demo.error.empty()) {
    std::fprintf(stderr, "shared_session_bench: no demo host: %s\n", demo.error.c_str());
    return 1;
  }
  char dir[] = "/tmp/shared-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return 1;
  const std::string table = std::string(dir) + "/sessions.conf";
  {
    FILE* f = std::fopen(table.c_str(), "w");
    if (f == nullptr) return 1;
    std::fprintf(f, "A PRIVATE tn3270://%s\nB SHARED tn3270://%s share=yes\n", demo.address.c_str(),
                 demo.address.c_str());
    std::fclose(f);
  }
  const std::string pipes = std::string(dir) + "/pipes";
  ::setenv("TALVOR_SESSIONS", table.c_str(), 1);
  ::setenv("TALVOR_PIPE_DIR", pipes.c_str(), 1);
  ::setenv("TALVOR_AGENT", TALVOR_AGENT_PROGRAM, 1);
  ::unsetenv("TALVOR_SHARE");

  benchmark::Initialize(&argc, argv);
  const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
      {"private: COPY_PS full screen", [](benchmark::State& s) { copyPs(s, "A"); }},
      {"shared: COPY_PS full screen", [](benchmark::State& s) { copyPs(s, "B"); }},
      {"private: SENDKEY @E + WAIT", [](benchmark::State& s) { enterWait(s, "A"); }},
      {"shared: SENDKEY @E + WAIT", [](benchmark::State& s) { enterWait(s, "B"); }},
      {"raw SEQPACKET round trip", seqpacketRoundTrip},
  };
  for (const auto& [name, function] : cases) {
    benchmark::RegisterBenchmark(name, function)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The agent holds session B until it is told to stop.
  std::system((std::string(TALVOR_AGENT_PROGRAM) + " --stop").c_str());
  std::filesystem::remove_all(dir);
  return 0;
}
