// Shared sessions against private ones, side by side in one run on one demo host on a loopback
// TCP port: session A lives in this process, session B (share=yes) in the session agent that
// the benchmark starts on demand, as a program would.
//   - COPY_PS of the full screen: private, and shared (read from the agent's shared screen);
//   - QUERY_CURSOR_LOC and QUERY_HOST_UPDATE, which need only the screen's state: private, and
//     shared (the shared screen's header, not its cells);
//   - SENDKEY @E + WAIT: private, and shared (the key over the agent's socket, the wait on the
//     shared screen's futex word);
//   - the floor of one SEQPACKET round trip, which a shared SENDKEY may add to a private one;
//   - SET_CURSOR on session B while the agent's session F (share=yes, a host of its own that
//     writes one screen after another) floods, and while it is quiet: one session's host must
//     not slow the others.
//
//   build-bench/bench/shared_session_bench      (scripts/bench builds and runs it)
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "ehllapi/hllapi.h"
#include "tests/ehllapi/scripted_host.h"

namespace {

// Connects to the session, logging on when it is not at the READY prompt yet.
bool connect(bench::Library& library, const char* session) {
  return library.connect(session) && (library.atReady() || library.logOn());
}

void copyPs(benchmark::State& state, const char* session) {
  bench::Library library;
  if (!connect(library, session)) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_COPY_PS, " ") != 0) state.SkipWithError("COPY_PS failed");
  }
  library.call(HLLAPI_DISCONNECT_PS, " ");
}

// A read of the screen's state alone, after START_HOST_NOTIFY (which QUERY_HOST_UPDATE needs).
// QUERY_HOST_UPDATE answers 21, 22 or 23 after an update, 0 without one.
void stateRead(benchmark::State& state, const char* session, std::uint16_t function) {
  bench::Library library;
  if (!connect(library, session) || library.call(HLLAPI_START_HOST_NOTIFY, " B") != 0) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    const std::uint16_t rc = library.call(function, " ");
    if (rc != 0 && (function != HLLAPI_QUERY_HOST_UPDATE || rc < 21 || rc > 23))
      state.SkipWithError("the read failed");
  }
  library.call(HLLAPI_STOP_HOST_NOTIFY, " ");
  library.call(HLLAPI_DISCONNECT_PS, " ");
}

void enterWait(benchmark::State& state, const char* session) {
  bench::Library library;
  if (!connect(library, session)) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_SENDKEY, "@E") != 0 || library.call(HLLAPI_WAIT, " ") != 0) {
      state.SkipWithError("SENDKEY and WAIT failed");
    }
  }
  library.call(HLLAPI_DISCONNECT_PS, " ");
}

// The host of session F: it floods while a case asks for it.
ehllapi::testing_support::Flood flood;
bool floodConnected = false;

// SET_CURSOR on the shared session B, with session F open in the agent and flooding or quiet.
void setCursor(benchmark::State& state, bool flooding) {
  bench::Library library;
  // CONNECT_PS B ends this program's use of F; the agent keeps F open.
  floodConnected = true;
  if (!library.connect("F") || !connect(library, "B")) {
    state.SkipWithError("no sessions");
    return;
  }
  flood.on = flooding;
  for (auto _ : state) {
    if (library.call(HLLAPI_SET_CURSOR, " ", 161) != 0) state.SkipWithError("SET_CURSOR failed");
  }
  flood.on = false;
  library.call(HLLAPI_DISCONNECT_PS, " ");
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

void registerAll() {
  const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
      {"private: COPY_PS full screen", [](benchmark::State& s) { copyPs(s, "A"); }},
      {"shared: COPY_PS full screen", [](benchmark::State& s) { copyPs(s, "B"); }},
      {"private: QUERY_CURSOR_LOC",
       [](benchmark::State& s) { stateRead(s, "A", HLLAPI_QUERY_CURSOR_LOC); }},
      {"shared: QUERY_CURSOR_LOC",
       [](benchmark::State& s) { stateRead(s, "B", HLLAPI_QUERY_CURSOR_LOC); }},
      {"private: QUERY_HOST_UPDATE",
       [](benchmark::State& s) { stateRead(s, "A", HLLAPI_QUERY_HOST_UPDATE); }},
      {"shared: QUERY_HOST_UPDATE",
       [](benchmark::State& s) { stateRead(s, "B", HLLAPI_QUERY_HOST_UPDATE); }},
      {"private: SENDKEY @E + WAIT", [](benchmark::State& s) { enterWait(s, "A"); }},
      {"shared: SENDKEY @E + WAIT", [](benchmark::State& s) { enterWait(s, "B"); }},
      {"raw SEQPACKET round trip", seqpacketRoundTrip},
      {"shared: SET_CURSOR, another session quiet",
       [](benchmark::State& s) { setCursor(s, false); }},
      {"shared: SET_CURSOR, another session flooding",
       [](benchmark::State& s) { setCursor(s, true); }},
  };
  for (const auto& [name, function] : cases) bench::addCase(name, function);
}

// The figures after the report.
const std::vector<bench::Ratio> kRatios = {
    {"COPY_PS shared / private",
     {"shared: COPY_PS full screen"},
     {"private: COPY_PS full screen"},
     1.5},
    {"QUERY_CURSOR_LOC shared / private",
     {"shared: QUERY_CURSOR_LOC"},
     {"private: QUERY_CURSOR_LOC"},
     1.2},
    {"QUERY_HOST_UPDATE shared / private",
     {"shared: QUERY_HOST_UPDATE"},
     {"private: QUERY_HOST_UPDATE"},
     1.2},
    {"SENDKEY @E + WAIT shared / (private + SEQPACKET round trip)",
     {"shared: SENDKEY @E + WAIT"},
     {"private: SENDKEY @E + WAIT", "raw SEQPACKET round trip"},
     1.0},
    {"SET_CURSOR, another session flooding / quiet",
     {"shared: SET_CURSOR, another session flooding"},
     {"shared: SET_CURSOR, another session quiet"},
     1.5},
};

}  // namespace

int main(int argc, char** argv) {
  bench::BenchHost demo("shared_session_bench");
  flood.on = false;
  ehllapi::testing_support::ScriptedHost flooder(
      [](ehllapi::testing_support::FakeHost& host) { floodScreens(host, flood); });
  if (!demo.ok() || flooder.address.empty() ||
      !demo.useSessions("A PRIVATE tn3270://" + demo.address() + "\nB SHARED tn3270://" +
                        demo.address() + " share=yes\nF FLOOD tn3270://" + flooder.address +
                        " share=yes\n"))
    return 1;
  ::setenv("TALVOR_PIPE_DIR", demo.path("pipes").c_str(), 1);
  ::setenv("TALVOR_AGENT", TALVOR_AGENT_PROGRAM, 1);
  ::unsetenv("TALVOR_SHARE");
  bench::runBenchmarks(argc, argv, registerAll, "figure (shared / private)", kRatios);
  // The agent holds sessions B and F until it is told to stop.
  flood.stop = true;
  // A host no case connected to waits for its connection: one that closes at once ends it.
  if (!floodConnected) {
    const std::size_t colon = flooder.address.rfind(':');
    platform::closeFd(
        platform::connectTcp(flooder.address.substr(0, colon),
                             std::uint16_t(std::stoi(flooder.address.substr(colon + 1))))
            .value);
  }
  std::system((std::string(TALVOR_AGENT_PROGRAM) + " --stop").c_str());
  return 0;
}
