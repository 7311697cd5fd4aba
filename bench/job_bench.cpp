// Whole jobs, side by side in one run against one demo host on a loopback TCP port:
//   - file transfers of 20 MiB (binary) each way: SEND_FILE and RECEIVE_FILE in the library
//     against s3270's Transfer() on a second session of the same host, and against their
//     floor, one raw 16 KiB request and short response per record on a loopback TCP
//     connection;
//   - whole processes: a talvor command file that logs on, the same logon as an s3270
//     script, and /bin/true; two searches with wait strings for texts already on the logon
//     panel, against the same two searches without them.
//
//   build-bench/bench/job_bench      (scripts/bench builds and runs it)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ehllapi/hllapi.h"

extern char** environ;

namespace {

constexpr std::size_t kFileSize = 20u << 20;
constexpr std::size_t kRecord = 16384;

bench::BenchHost* host = nullptr;

std::string path(const char* name) {
  return host->path(name);
}

// Runs a program to its end with standard input from `input` (a file, or /dev/null) and its
// output thrown away; true when it exits 0.
bool runProgram(std::vector<std::string> args, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The library in this process, on session A of the benchmark's table: logged on at READY,
// without progress lines for transfers.
bool logOn(bench::Library& library) {
  return library.call(HLLAPI_SET_SESSION_PARMS, "QUIET") == 0 && library.connect("A") &&
         library.logOn();
}

void librarySend(benchmark::State& state) {
  bench::Library library;
  if (!logOn(library)) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_SEND_FILE, path("file.bin") + " a:lib.bin") !=
        HLLAPI_RC_TRANSFER_COMPLETE)
      state.SkipWithError("SEND_FILE failed");
  }
  library.call(HLLAPI_RESET_SYSTEM, " ");
}

void libraryReceive(benchmark::State& state) {
  bench::Library library;
  if (!logOn(library) || library.call(HLLAPI_SEND_FILE, path("file.bin") + " a:lib.bin") !=
                             HLLAPI_RC_TRANSFER_COMPLETE) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    if (library.call(HLLAPI_RECEIVE_FILE, path("lib.back") + " a:lib.bin") !=
        HLLAPI_RC_TRANSFER_COMPLETE)
      state.SkipWithError("RECEIVE_FILE failed");
  }
  library.call(HLLAPI_RESET_SYSTEM, " ");
}

std::string s3270Transfer(bool send) {
  return std::string("Transfer(direction=") + (send ? "send" : "receive") +
         ",host=tso,mode=binary,exist=replace,localfile=" + path(send ? "file.bin" : "s3270.back") +
         ",hostfile=s3270.bin)";
}

void s3270Send(benchmark::State& state) {
  bench::S3270 s3270(host->address());
  if (!s3270.logOn()) {
    state.SkipWithError("s3270 did not log on");
    return;
  }
  for (auto _ : state) {
    if (s3270.command(s3270Transfer(true)).empty()) state.SkipWithError("Transfer failed");
  }
}

void s3270Receive(benchmark::State& state) {
  bench::S3270 s3270(host->address());
  if (!s3270.logOn() || s3270.command(s3270Transfer(true)).empty()) {
    state.SkipWithError("s3270 did not log on");
    return;
  }
  for (auto _ : state) {
    if (s3270.command(s3270Transfer(false)).empty()) state.SkipWithError("Transfer failed");
  }
}

// The floor under a transfer: the records of the file as raw 16 KiB requests on loopback
// TCP, each answered with a short response before the next goes.
void rawRecords(benchmark::State& state) {
  bench::LoopbackPeer peer([](int other) {
    int one = 1;
    ::setsockopt(other, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> record(kRecord);
    for (;;) {
      std::size_t got = 0;
      while (got < kRecord) {
        ssize_t n = ::recv(other, record.data() + got, kRecord - got, 0);
        if (n <= 0) return;
        got += std::size_t(n);
      }
      ::send(other, "response", 8, 0);
    }
  });
  if (peer.error() != nullptr) {
    state.SkipWithError(peer.error());
    return;
  }
  std::vector<char> record(kRecord, 'r');
  char response[64];
  for (auto _ : state) {
    for (std::size_t sent = 0; sent < kFileSize; sent += kRecord) {
      ::send(peer.client(), record.data(), record.size(), 0);
      benchmark::DoNotOptimize(::recv(peer.client(), response, sizeof response, 0));
    }
  }
}

void trueProcess(benchmark::State& state) {
  for (auto _ : state) {
    if (!runProgram({"/bin/true"}, "/dev/null")) state.SkipWithError("/bin/true failed");
  }
}

void talvorLogon(benchmark::State& state) {
  for (auto _ : state) {
    if (!runProgram({TALVOR, path("logon.tal")}, "/dev/null")) state.SkipWithError("talvor failed");
  }
}

void talvorWaitsShown(benchmark::State& state) {
  for (auto _ : state) {
    if (!runProgram({TALVOR, path("waits.tal")}, "/dev/null")) state.SkipWithError("talvor failed");
  }
}

void talvorSearches(benchmark::State& state) {
  for (auto _ : state) {
    if (!runProgram({TALVOR, path("searches.tal")}, "/dev/null"))
      state.SkipWithError("talvor failed");
  }
}

void s3270Logon(benchmark::State& state) {
  for (auto _ : state) {
    if (!runProgram({"s3270"}, path("logon.s3270"))) state.SkipWithError("s3270 failed");
  }
}

void registerAll() {
  struct Case {
    const char* name;
    void (*function)(benchmark::State&);
    int iterations;  // 0: as many as the library chooses
  };
  const Case cases[] = {
      {"library: SEND_FILE 20 MiB", librarySend, 1},
      {"library: RECEIVE_FILE 20 MiB", libraryReceive, 1},
      {"s3270: Transfer() send 20 MiB", s3270Send, 1},
      {"s3270: Transfer() receive 20 MiB", s3270Receive, 1},
      {"raw: 16 KiB record + response, 20 MiB", rawRecords, 1},
      {"process: /bin/true", trueProcess, 0},
      {"process: talvor logon job", talvorLogon, 0},
      {"process: s3270 logon job", s3270Logon, 0},
      {"process: talvor, two wait strings already shown", talvorWaitsShown, 0},
      {"process: talvor, the same two searches unwaited", talvorSearches, 0},
  };
  for (const Case& c : cases) {
    auto* b = bench::addCase(c.name, c.function)->Unit(benchmark::kMillisecond);
    if (c.iterations > 0) b->Iterations(c.iterations);
  }
}

// The job files and the file to move, in the bench's directory.
bool prepare() {
  if (!host->useSessions("A BENCH tn3270://" + host->address() + "\n")) return false;
  ::setenv("TALVOR_PIPE_DIR", host->dir().c_str(), 1);
  std::ofstream(path("logon.tal")) << "-A\r\n1 A\r\n3 DEMO@TDEMO@E\r\n";
  // The logon panel shows both texts as soon as the session is connected.
  std::ofstream(path("waits.tal"))
      << "-A\r\n1 A\r\n6 DEMONSTRATION 13 0 DEMONSTRATION\r\n6 Password 8 0 Password\r\n";
  std::ofstream(path("searches.tal")) << "-A\r\n1 A\r\n6 DEMONSTRATION 13 0\r\n6 Password 8 0\r\n";
  std::ofstream(path("logon.s3270"))
      << "Connect(" << host->address() << ")\nWait(30,InputField)\nString(\"DEMO\")\nTab()\n"
      << "String(\"DEMO\")\nEnter()\nWait(30,InputField)\nQuit()\n";
  std::string bytes(kFileSize, '\0');
  std::uint32_t x = 7;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 24);
  }
  std::ofstream(path("file.bin"), std::ios::binary) << bytes;
  return true;
}

// The figures after the report.
const std::vector<bench::Ratio> kRatios = {
    {"SEND_FILE / s3270 Transfer() send",
     {"library: SEND_FILE 20 MiB"},
     {"s3270: Transfer() send 20 MiB"},
     0.8},
    {"RECEIVE_FILE / s3270 Transfer() receive",
     {"library: RECEIVE_FILE 20 MiB"},
     {"s3270: Transfer() receive 20 MiB"},
     0.8},
    {"SEND_FILE / raw records",
     {"library: SEND_FILE 20 MiB"},
     {"raw: 16 KiB record + response, 20 MiB"},
     3},
    {"RECEIVE_FILE / raw records",
     {"library: RECEIVE_FILE 20 MiB"},
     {"raw: 16 KiB record + response, 20 MiB"},
     3},
    {"talvor logon job / s3270 logon job",
     {"process: talvor logon job"},
     {"process: s3270 logon job"},
     0},
    {"talvor logon job / /bin/true", {"process: talvor logon job"}, {"process: /bin/true"}, 0},
    // Each wait string costs one search; a pause of 208 ms before it would show here.
    {"two shown wait strings / the searches alone",
     {"process: talvor, two wait strings already shown"},
     {"process: talvor, the same two searches unwaited"},
     0},
};

}  // namespace

int main(int argc, char** argv) {
  bench::BenchHost demo("job_bench");
  if (!demo.ok()) return 1;
  host = &demo;
  if (!prepare()) return 1;
  bench::runBenchmarks(argc, argv, registerAll, "figure (ours / floor or peer)", kRatios);
  return 0;
}
