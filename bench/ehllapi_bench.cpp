// The speed of the EHLLAPI layer, side by side in one run against one demo host on a
// loopback TCP port:
//   - talvor through its pipe: a comment transaction, a full-screen COPY_PS, and SENDKEY @E
//     with AutoWait (one transaction: the key, then WAIT until the host gives the keyboard
//     back);
//   - the library called in this process: COPY_PS, and SENDKEY @E followed by WAIT;
//   - s3270 on a second session of the same host: Ascii() and Enter() + Wait(InputField);
//   - a raw TCP round trip on loopback, the floor under every host round trip.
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

// An echo thread at the other end of a loopback TCP connection.
void rawTcpRoundTrip(benchmark::State& state) {
  platform::SocketResult listener = platform::listenTcp("127.0.0.1", 0);
  if (!listener.ok()) {
    state.SkipWithError("no listener");
    return;
  }
  std::string address = platform::localAddress(listener.fd);
  ::fcntl(listener.fd, F_SETFL, ::fcntl(listener.fd, F_GETFL) & ~O_NONBLOCK);  // accept waits
  std::thread echo([fd = listener.fd] {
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
  ::close(listener.fd);
}

// The library in this process, on session A of the benchmark's table.
struct Library {
  char data[4096];
  std::uint16_t call(std::uint16_t function, const char* text, std::uint16_t length) {
    std::memset(data, 0, sizeof data);
    std::memcpy(data, text, std::strlen(text));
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

std::unique_ptr<S3270> loggedOnS3270() {
  auto s3270 = std::make_unique<S3270>(host->address);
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

void s3270EnterWait(benchmark::State& state) {
  auto s3270 = loggedOnS3270();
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

void registerAll() {
  const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
      {"pipe: comment transaction", pipeComment},
      {"pipe: COPY_PS full screen", pipeCopyPs},
      {"s3270: Ascii()", s3270Ascii},
      {"library: COPY_PS full screen", libraryCopyPs},
      {"pipe: SENDKEY @E with AutoWait", pipeEnterWait},
      {"library: SENDKEY @E + WAIT", libraryEnterWait},
      {"s3270: Enter() + Wait(InputField)", s3270EnterWait},
      {"raw TCP round trip", rawTcpRoundTrip},
  };
  for (const auto& [name, function] : cases) {
    benchmark::RegisterBenchmark(name, function)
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
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    compare("s3270: Ascii()", "pipe: COPY_PS full screen", "full-screen copy through the pipe", 20);
    compare("s3270: Enter() + Wait(InputField)", "pipe: SENDKEY @E with AutoWait",
            "host round trip through the pipe", 1);
    compare("s3270: Enter() + Wait(InputField)", "library: SENDKEY @E + WAIT",
            "host round trip in the library", 1);
  }

 private:
  void compare(const std::string& s3270, const std::string& ours, const char* what, double target) {
    if (seconds_.count(s3270) == 0 || seconds_.count(ours) == 0) return;
    double ratio = seconds_[s3270] / seconds_[ours];
    std::printf("%-36s %6.1fx s3270's speed (target %gx): %s\n", what, ratio, target,
                ratio >= target ? "met" : "NOT met");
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
