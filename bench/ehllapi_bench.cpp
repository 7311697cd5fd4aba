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

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/talvor_pipe.h"
#include "ehllapi/hllapi.h"
#include "tests/ehllapi/demo_hosts.h"

extern char** environ;

namespace {

using ehllapi::testing_support::TcpDemoHost;

TcpDemoHost* host = nullptr;

// s3270 with its script commands on a pipe; each command's output ends with "ok" or "error".
class S3270 {
 public:
  explicit S3270(const std::string& address) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string model = "3279-2";
    char* argv[] = {const_cast<char*>("s3270"), const_cast<char*>("-model"), model.data(),
                    const_cast<char*>(address.c_str()), nullptr};
    bool started = posix_spawnp(&pid_, "s3270", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toS3270_ = in[1];
    fromS3270_ = out[0];
    if (!started) pid_ = -1;
  }
  ~S3270() {
    if (toS3270_ >= 0) ::close(toS3270_);
    if (fromS3270_ >= 0) ::close(fromS3270_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  // Runs one command; its output, or an empty string when it failed.
  std::string command(const std::string& text) {
    std::string line = text + "\n";
    if (pid_ <= 0 || ::write(toS3270_, line.data(), line.size()) != ssize_t(line.size())) return {};
    std::string output;
    char buffer[8192];
    for (;;) {
      if (output.ends_with("\nok\n") || output == "ok\n") return output;
      if (output.ends_with("\nerror\n") || output == "error\n") return {};
      ssize_t n = ::read(fromS3270_, buffer, sizeof buffer);
      if (n <= 0) return {};
      output.append(buffer, std::size_t(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int toS3270_ = -1;
  int fromS3270_ = -1;
};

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
  platform::SocketResult listener = platform::listenTcp("127.0.0.1", 0);
  if (!listener.ok()) {
    state.SkipWithError("no listener");
    return;
  }
  std::string address = platform::localAddress(listener.value);
  ::fcntl(listener.value, F_SETFL, ::fcntl(listener.value, F_GETFL) & ~O_NONBLOCK);  // accept waits
  std::thread echo([fd = listener.value] {
    int peer = ::accept(fd, nullptr, nullptr);
    char byte[64];
    ssize_t n;
    while ((n = ::recv(peer, byte, sizeof byte, 0)) > 0) ::send(peer, byte, std::size_t(n), 0);
    ::close(peer);
  });
  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(std::uint16_t(std::stoi(address.substr(address.rfind(':') + 1))));
  int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    state.SkipWithError("no connection");
  } else {
    char byte[64] = "x";
    for (auto _ : state) {
      ::send(client, byte, 1, 0);
      benchmark::DoNotOptimize(::recv(client, byte, sizeof byte, 0));
    }
  }
  ::close(client);
  echo.join();
  ::close(listener.value);
}

// The library in this process, on session A of the benchmark's table.
struct Library {
  char data[4096];
  std::uint16_t call(std::uint16_t function, const char* text, std::uint16_t length) {
    std::memcpy(data, text, std::strlen(text) + 1);
    std::uint16_t position = 0;
    hllapiBounded(&function, data, sizeof data, &length, &position);
    return position;
  }
  bool logOn() {
    return call(HLLAPI_CONNECT_PS, "A", 1) == 0 && call(HLLAPI_WAIT, " ", 1) == 0 &&
           call(HLLAPI_SENDKEY, "DEMO@TDEMO@E", 12) == 0 && call(HLLAPI_WAIT, " ", 1) == 0 &&
           call(HLLAPI_SEARCH_PS, "READY", 5) == 0;
  }
};

void libraryCopyPs(benchmark::State& state) {
  Library library;
  if (!library.logOn()) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_COPY_PS, " ", 1) != 0) state.SkipWithError("COPY_PS failed");
  }
  library.call(HLLAPI_RESET_SYSTEM, " ", 1);
}

void libraryEnterWait(benchmark::State& state) {
  Library library;
  if (!library.logOn()) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_SENDKEY, "@E", 2) != 0 || library.call(HLLAPI_WAIT, " ", 1) != 0) {
      state.SkipWithError("SENDKEY and WAIT failed");
    }
  }
  library.call(HLLAPI_RESET_SYSTEM, " ", 1);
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
std::unique_ptr<S3270> loggedOnS3270(bool classic = false) {
  auto s3270 = std::make_unique<S3270>((classic ? "N:" : "") + host->address);
  for (const char* step : {"Wait(30,InputField)", "String(\"DEMO\")", "Tab()", "String(\"DEMO\")",
                           "Enter()", "Wait(30,InputField)"}) {
    if (s3270->command(step).empty()) return nullptr;
  }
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
  for (const auto& [name, function] : cases) {
    benchmark::RegisterBenchmark(name, function)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  for (int replySize : {4, 1920}) {
    benchmark::RegisterBenchmark("raw SEQPACKET round trip", rawSeqpacket)
        ->Arg(replySize)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
}

// The console report, and the comparisons the targets are stated in after it.
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    // Medians of the repetitions: the machine may be busy with other work.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          !run.error_occurred) {
        const auto& name = run.run_name;
        seconds_[name.function_name + (name.args.empty() ? "" : "/" + name.args)] =
            run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-58s %9s %7s\n", "figure (ours / floor or peer)", "ratio", "target");
    ratio("COPY_PS in the library / memcpy", {"library: COPY_PS full screen"},
          {"memcpy 1920 bytes"}, 10);
    ratio("COPY_PS through the pipe / raw SEQPACKET 1920 back", {"pipe: COPY_PS full screen"},
          {"raw SEQPACKET round trip/1920"}, 1.2);
    ratio("comment through the pipe / raw SEQPACKET 4 back", {"pipe: comment transaction"},
          {"raw SEQPACKET round trip/4"}, 0);
    ratio("SENDKEY @E + WAIT in the library / raw TCP", {"library: SENDKEY @E + WAIT"},
          {"raw TCP round trip"}, 1.5);
    ratio("SENDKEY @E through the pipe / (raw SEQPACKET + raw TCP)",
          {"pipe: SENDKEY @E with AutoWait"}, {"raw SEQPACKET round trip/4", "raw TCP round trip"},
          1.5);
    ratio("s3270 Enter()+Wait(), TN3270E / classic", {"s3270: Enter() + Wait(InputField)"},
          {"s3270 classic: Enter() + Wait(InputField)"}, 1);
    ratio("COPY_PS through the pipe / s3270 Ascii()", {"pipe: COPY_PS full screen"},
          {"s3270: Ascii()"}, 0);
    ratio("SENDKEY @E through the pipe / s3270 Enter()+Wait()", {"pipe: SENDKEY @E with AutoWait"},
          {"s3270: Enter() + Wait(InputField)"}, 0);
  }

 private:
  // Prints the sum of the times of `ours` over the sum of the times of `base`; a target of 0
  // is shown for information only.
  void ratio(const char* what, std::initializer_list<const char*> ours,
             std::initializer_list<const char*> base, double target) {
    double top = 0, bottom = 0;
    for (const char* name : ours) {
      if (seconds_.count(name) == 0) return;
      top += seconds_[name];
    }
    for (const char* name : base) {
      if (seconds_.count(name) == 0) return;
      bottom += seconds_[name];
    }
    if (target > 0) {
      std::printf("%-58s %9.2f %7.2g  %s\n", what, top / bottom, target,
                  top / bottom <= target ? "met" : "NOT met");
    } else {
      std::printf("%-58s %9.2f\n", what, top / bottom);
    }
  }
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  TcpDemoHost demo;
  if (!demo.error.empty()) {
    std::fprintf(stderr, "ehllapi_bench: no demo host: %s\n", demo.error.c_str());
    return 1;
  }
  host = &demo;
  // One table for the library here and for talvor: session A is the demo host above.
  char table[] = "/tmp/ehllapi-bench-XXXXXX";
  int fd = ::mkstemp(table);
  if (fd < 0) return 1;
  std::string line = "A BENCH tn3270://" + demo.address + "\n";
  if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) return 1;
  ::close(fd);
  ::setenv("TALVOR_SESSIONS", table, 1);

  benchmark::Initialize(&argc, argv);
  registerAll();
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  ::unlink(table);
  return 0;
}
