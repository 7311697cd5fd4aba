// The speed of the EHLLAPI layer, side by side in one run against one demo host on a
// loopback TCP port:
//   - talvor through its pipe: a comment transaction, a full-screen COPY_PS, and SENDKEY @E
//     with AutoWait (one transaction: the key, then WAIT until the host gives the keyboard
//     back);
//   - the library called in this process: COPY_PS, and SENDKEY @E followed by WAIT;
//   - s3270 on a second session of the same host: Ascii() and Enter() + Wait(InputField);
//   - s3270 once more on a classic TN3270 session (no TN3270E) of the same host;
//   - the floors: a raw TCP round trip on loopback (under every host round trip), a raw
//     SEQPACKET round trip between two processes carrying 7 bytes out and 4 or 1 920 bytes
//     back (under every pipe transaction), and memcpy of one screen's 1 920 bytes.
// Every session is logged on and sits at the READY prompt, where Enter on an empty command
// line makes the host give the keyboard back at once.
//
//   build-bench/bench/ehllapi_bench      (scripts/bench builds and runs it)
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/talvor_pipe.h"
#include "ehllapi/hllapi.h"

namespace {

bench::BenchHost* host = nullptr;

// The floor under a copy of the screen: one 1 920-byte memcpy.
void memcpyScreen(benchmark::State& state) {
  static char from[1920], to[1920];
  std::memset(from, 'x', sizeof from);
  for (auto _ : state) {
    char* source = from;
    char* target = to;
    benchmark::DoNotOptimize(source);
    benchmark::DoNotOptimize(target);
    std::memcpy(target, source, sizeof to);
    benchmark::ClobberMemory();
  }
}

// A process at the other end of a socket pair answers every message with state.range(0)
// bytes, as talvor answers a 7-byte request.
void rawSeqpacket(benchmark::State& state) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    state.SkipWithError("socketpair failed");
    return;
  }
  const std::size_t replySize = std::size_t(state.range(0));
  const pid_t echo = ::fork();
  if (echo == 0) {
    ::close(ends[0]);
    char buffer[4096];
    std::memset(buffer, 'r', sizeof buffer);
    while (::recv(ends[1], buffer, sizeof buffer, 0) > 0) ::send(ends[1], buffer, replySize, 0);
    ::_exit(0);
  }
  ::close(ends[1]);
  char reply[4096];
  for (auto _ : state) {
    ::send(ends[0], "* 12345", 7, 0);
    benchmark::DoNotOptimize(::recv(ends[0], reply, sizeof reply, 0));
  }
  ::close(ends[0]);
  ::waitpid(echo, nullptr, 0);
}

// An echo thread at the other end of a loopback TCP connection.
void rawTcpRoundTrip(benchmark::State& state) {
  bench::LoopbackPeer echo([](int peer) {
    char byte[64];
    ssize_t n;
    while ((n = ::recv(peer, byte, sizeof byte, 0)) > 0) ::send(peer, byte, std::size_t(n), 0);
  });
  if (echo.error() != nullptr) {
    state.SkipWithError(echo.error());
    return;
  }
  char byte[64] = "x";
  for (auto _ : state) {
    ::send(echo.client(), byte, 1, 0);
    benchmark::DoNotOptimize(::recv(echo.client(), byte, sizeof byte, 0));
  }
}

// The library in this process, on session A of the benchmark's table, logged on at READY.
bool logOn(bench::Library& library) {
  return library.connect("A") && library.logOn();
}

void libraryCopyPs(benchmark::State& state) {
  bench::Library library;
  if (!logOn(library)) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_COPY_PS, " ") != 0) state.SkipWithError("COPY_PS failed");
  }
  library.call(HLLAPI_RESET_SYSTEM, " ");
}

void libraryEnterWait(benchmark::State& state) {
  bench::Library library;
  if (!logOn(library)) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_SENDKEY, "@E") != 0 || library.call(HLLAPI_WAIT, " ") != 0) {
      state.SkipWithError("SENDKEY and WAIT failed");
    }
  }
  library.call(HLLAPI_RESET_SYSTEM, " ");
}

std::unique_ptr<TalvorPipe> loggedOnTalvor() {
  auto talvor = std::make_unique<TalvorPipe>("\\pipe\\ehllapibench", TALVOR);
  if (!talvor->ok() || talvor->transact("1 A") != "0 1 " || talvor->transact("4") != "0 1 " ||
      talvor->transact("3 DEMO@TDEMO@E") != "0 12 " || talvor->transact("4") != "0 1 " ||
      talvor->transact("6 READY").rfind("0 ", 0) != 0) {
    return nullptr;
  }
  return talvor;
}

void pipeComment(benchmark::State& state) {
  auto talvor = loggedOnTalvor();
  if (!talvor) {
    state.SkipWithError("talvor did not log on");
    return;
  }
  for (auto _ : state) {
    if (talvor->transact("* a comment line") != "OK\r\n") state.SkipWithError("no OK");
  }
}

void pipeCopyPs(benchmark::State& state) {
  auto talvor = loggedOnTalvor();
  if (!talvor) {
    state.SkipWithError("talvor did not log on");
    return;
  }
  for (auto _ : state) {
    if (talvor->transact("5").size() != 4 + 1920) state.SkipWithError("not a whole screen");
  }
}

void pipeEnterWait(benchmark::State& state) {
  auto talvor = loggedOnTalvor();
  if (!talvor || talvor->transact("-A").empty()) {
    state.SkipWithError("talvor did not log on");
    return;
  }
  for (auto _ : state) {
    if (talvor->transact("3 @E") != "0 2 ") state.SkipWithError("SENDKEY with AutoWait failed");
  }
}

// s3270 logged on at READY; classic asks it not to use TN3270E.
std::unique_ptr<bench::S3270> loggedOnS3270(bool classic = false) {
  auto s3270 = std::make_unique<bench::S3270>((classic ? "N:" : "") + host->address(),
                                              std::vector<std::string>{"-model", "3279-2"});
  if (!s3270->logOn()) return nullptr;
  return s3270;
}

void s3270Ascii(benchmark::State& state) {
  auto s3270 = loggedOnS3270();
  if (!s3270) {
    state.SkipWithError("s3270 did not log on");
    return;
  }
  for (auto _ : state) {
    if (s3270->command("Ascii()").size() < 1920) state.SkipWithError("no screen");
  }
}

void s3270EnterWait(benchmark::State& state, bool classic) {
  auto s3270 = loggedOnS3270(classic);
  if (!s3270) {
    state.SkipWithError("s3270 did not log on");
    return;
  }
  for (auto _ : state) {
    if (s3270->command("Enter()").empty() || s3270->command("Wait(30,InputField)").empty()) {
      state.SkipWithError("Enter and Wait failed");
    }
  }
}

void s3270EnterWaitTn3270e(benchmark::State& state) {
  s3270EnterWait(state, false);
}
void s3270EnterWaitClassic(benchmark::State& state) {
  s3270EnterWait(state, true);
}

void registerAll() {
  const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
      {"memcpy 1920 bytes", memcpyScreen},
      {"pipe: comment transaction", pipeComment},
      {"pipe: COPY_PS full screen", pipeCopyPs},
      {"s3270: Ascii()", s3270Ascii},
      {"library: COPY_PS full screen", libraryCopyPs},
      {"pipe: SENDKEY @E with AutoWait", pipeEnterWait},
      {"library: SENDKEY @E + WAIT", libraryEnterWait},
      {"s3270: Enter() + Wait(InputField)", s3270EnterWaitTn3270e},
      {"s3270 classic: Enter() + Wait(InputField)", s3270EnterWaitClassic},
      {"raw TCP round trip", rawTcpRoundTrip},
  };
  for (const auto& [name, function] : cases) bench::addCase(name, function);
  for (int replySize : {4, 1920})
    bench::addCase("raw SEQPACKET round trip", rawSeqpacket)->Arg(replySize);
}

// The figures after the report.
const std::vector<bench::Ratio> kRatios = {
    {"COPY_PS in the library / memcpy",
     {"library: COPY_PS full screen"},
     {"memcpy 1920 bytes"},
     10},
    {"COPY_PS through the pipe / raw SEQPACKET 1920 back",
     {"pipe: COPY_PS full screen"},
     {"raw SEQPACKET round trip/1920"},
     1.2},
    {"comment through the pipe / raw SEQPACKET 4 back",
     {"pipe: comment transaction"},
     {"raw SEQPACKET round trip/4"},
     0},
    {"SENDKEY @E + WAIT in the library / raw TCP",
     {"library: SENDKEY @E + WAIT"},
     {"raw TCP round trip"},
     1.5},
    {"SENDKEY @E through the pipe / (raw SEQPACKET + raw TCP)",
     {"pipe: SENDKEY @E with AutoWait"},
     {"raw SEQPACKET round trip/4", "raw TCP round trip"},
     1.5},
    // "The same in both modes": within the few per cent two medians of one run differ by.
    {"s3270 Enter()+Wait(), TN3270E / classic",
     {"s3270: Enter() + Wait(InputField)"},
     {"s3270 classic: Enter() + Wait(InputField)"},
     1.1},
    {"COPY_PS through the pipe / s3270 Ascii()",
     {"pipe: COPY_PS full screen"},
     {"s3270: Ascii()"},
     0},
    {"SENDKEY @E through the pipe / s3270 Enter()+Wait()",
     {"pipe: SENDKEY @E with AutoWait"},
     {"s3270: Enter() + Wait(InputField)"},
     0},
};

}  // namespace

int main(int argc, char** argv) {
  bench::BenchHost demo("ehllapi_bench");
  // One table for the library here and for talvor: session A is the demo host above.
  if (!demo.ok() || !demo.useSessions("A BENCH tn3270://" + demo.address() + "\n")) return 1;
  host = &demo;
  bench::runBenchmarks(argc, argv, registerAll, "figure (ours / floor or peer)", kRatios);
  return 0;
}
