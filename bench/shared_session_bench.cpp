// Shared sessions against private ones, side by side in one run on one demo host on a loopback
// TCP port: session A lives in this process, session B (share=yes) in the session agent that
// the benchmark starts on demand, as a program would.
//   - COPY_PS of the full screen: private, and shared (read from the agent's shared screen);
//   - every other read function (the cursor, the update counts, the OIA, a session's status, a
//     row, a field, field attributes and positions, the searches): private, and shared;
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

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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

// One read function and what it is called with: its data string, its position word and the
// return codes it may answer besides 0.
struct Read {
  std::uint16_t function;
  const char* data;
  std::uint16_t position;
  std::vector<std::uint16_t> alsoOk;
};

// A read function called again and again, after START_HOST_NOTIFY (which QUERY_HOST_UPDATE
// needs). QUERY_HOST_UPDATE answers 21, 22 or 23 after an update, 0 without one.
void read(benchmark::State& state, const char* session, const Read& read) {
  bench::Library library;
  if (!connect(library, session) || library.call(HLLAPI_START_HOST_NOTIFY, " B") != 0) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    const std::uint16_t rc = library.call(read.function, read.data, read.position);
    if (rc != 0 && std::find(read.alsoOk.begin(), read.alsoOk.end(), rc) == read.alsoOk.end())
      state.SkipWithError("the read failed");
  }
  library.call(HLLAPI_STOP_HOST_NOTIFY, " ");
  library.call(HLLAPI_DISCONNECT_PS, " ");
}

// The read functions, each private and shared, with their ratio. Position 1 is in the title
// field of the READY screen.
const std::string kStatusAsked(27, ' ');
const std::string kRowAsked(80, ' ');
const std::string kOiaAsked(103, ' ');
const std::pair<const char*, Read> kReads[] = {
    {"QUERY_CURSOR_LOC", {HLLAPI_QUERY_CURSOR_LOC, " ", 0, {}}},
    {"QUERY_HOST_UPDATE", {HLLAPI_QUERY_HOST_UPDATE, " ", 0, {21, 22, 23}}},
    {"COPY_OIA", {HLLAPI_COPY_OIA, kOiaAsked.c_str(), 0, {}}},
    {"QUERY_SESSION_STATUS", {HLLAPI_QUERY_SESSION_STATUS, kStatusAsked.c_str(), 0, {}}},
    {"COPY_PS_TO_STR row", {HLLAPI_COPY_PS_TO_STR, kRowAsked.c_str(), 1, {}}},
    {"COPY_FIELD_TO_STR", {HLLAPI_COPY_FIELD_TO_STR, kRowAsked.c_str(), 1, {6}}},
    {"QUERY_FIELD_ATTR", {HLLAPI_QUERY_FIELD_ATTR, " ", 1, {}}},
    {"FIND_FIELD_POS", {HLLAPI_FIND_FIELD_POS, "NU", 1, {}}},
    {"FIND_FIELD_LEN", {HLLAPI_FIND_FIELD_LEN, "T ", 1, {}}},
    {"SEARCH_PS", {HLLAPI_SEARCH_PS, "READY", 0, {}}},
    {"SEARCH_FIELD", {HLLAPI_SEARCH_FIELD, "TALVOR", 1, {24}}},
};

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
      {"private: SENDKEY @E + WAIT", [](benchmark::State& s) { enterWait(s, "A"); }},
      {"shared: SENDKEY @E + WAIT", [](benchmark::State& s) { enterWait(s, "B"); }},
      {"raw SEQPACKET round trip", seqpacketRoundTrip},
      {"shared: SET_CURSOR, another session quiet",
       [](benchmark::State& s) { setCursor(s, false); }},
      {"shared: SET_CURSOR, another session flooding",
       [](benchmark::State& s) { setCursor(s, true); }},
  };
  for (const auto& [name, function] : cases) bench::addCase(name, function);
  static std::vector<std::string> names;
  names.reserve(2 * std::size(kReads));
  for (const auto& [name, asked] : kReads) {
    const Read* r = &asked;
    names.push_back(std::string("private: ") + name);
    bench::addCase(names.back().c_str(), [r](benchmark::State& s) { read(s, "A", *r); });
    names.push_back(std::string("shared: ") + name);
    bench::addCase(names.back().c_str(), [r](benchmark::State& s) { read(s, "B", *r); });
  }
}

// Each read function's ratio, shared over private.
std::vector<bench::Ratio> ratios() {
  static std::vector<std::string> names;
  names.reserve(3 * std::size(kReads));
  std::vector<bench::Ratio> out;
  for (const auto& [name, asked] : kReads) {
    names.push_back(std::string(name) + " shared / private");
    const char* what = names.back().c_str();
    names.push_back(std::string("shared: ") + name);
    const char* shared = names.back().c_str();
    names.push_back(std::string("private: ") + name);
    out.push_back({what, {shared}, {names.back().c_str()}, 1.2});
  }
  return out;
}

// The figures after the report.
std::vector<bench::Ratio> allRatios() {
  std::vector<bench::Ratio> out = ratios();
  std::vector<bench::Ratio> more = {
      {"COPY_PS shared / private",
       {"shared: COPY_PS full screen"},
       {"private: COPY_PS full screen"},
       1.5},
      {"SENDKEY @E + WAIT shared / (private + SEQPACKET round trip)",
       {"shared: SENDKEY @E + WAIT"},
       {"private: SENDKEY @E + WAIT", "raw SEQPACKET round trip"},
       1.3},
      {"SET_CURSOR, another session flooding / quiet",
       {"shared: SET_CURSOR, another session flooding"},
       {"shared: SET_CURSOR, another session quiet"},
       1.5},
  };
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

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
  bench::runBenchmarks(argc, argv, registerAll, "figure (shared / private)", allRatios());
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
