// Whole jobs, side by side in one run against one demo host on a loopback TCP port:
//   - file transfers of 20 MiB (binary) each way: SEND_FILE and RECEIVE_FILE in the library
//     against s3270's Transfer() on a second session of the same host, and against their
//     floor, one raw 16 KiB request and short response per record on a loopback TCP
//     connection;
//   - whole processes: a talvor command file that logs on, the same logon as an s3270
//     script, `talvor --version`, and /bin/true; two searches with wait strings for texts already
//     on the logon panel, against the same two searches without them.
//
//   build-bench/bench/job_bench      (scripts/bench builds and runs it)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ehllapi/hllapi.h"

// Environment handed on to each program spawned here. The TALVOR_ settings that prepare() makes
// with setenv reach the talvor child this way, while the library reads the same settings inside
// this process.
extern char** environ;

namespace {

// 20 MiB is 20,971,520 bytes, exactly 1280 records of 16384, so rawRecords() moves the same amount
// as a file transfer without a partial last record. A size that is not a multiple of kRecord would
// make it send too much.
constexpr std::size_t kFileSize = 20u << 20;
constexpr std::size_t kRecord = 16384;

bench::BenchHost* host = nullptr;

std::string path(const char* name) {
  return host->path(name);
}

// Runs a program to its end with standard input from `input` (a file, or /dev/null) and its
// output thrown away; true when it exits 0.
bool runProgram(std::vector<std::string> args, const std::string& input) {
  // The actions are carried out in the child before the program starts. Standard error is not
  // redirected, so the messages of a failing program stay visible.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The pointers lead into the strings of `args`, which is this function's own copy and stays
  // unchanged until the child has been waited for. The null pointer ends the list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawnp returns an error number instead of setting errno. It searches PATH for a bare
  // name such as "s3270" and takes a name with a slash as it stands.
  bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code, so WIFEXITED is checked first and such an end
  // counts as failure.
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

// Builds the script command for either direction. Receiving writes to s3270.back so that the
// source file is not overwritten, and exist=replace lets later repetitions reuse the names of
// earlier ones.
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

// The bare cost of starting a process and waiting for it, the floor under the talvor job.
void trueProcess(benchmark::State& state) {
  for (auto _ : state) {
    if (!runProgram({"/bin/true"}, "/dev/null")) state.SkipWithError("/bin/true failed");
  }
}

void talvorLogon(benchmark::State& state) {
  // Each iteration is a whole process: start, connection, logon and exit. talvor finds the demo
  // host through the session table named in the environment.
  for (auto _ : state) {
    if (!runProgram({TALVOR, path("logon.tal")}, "/dev/null")) state.SkipWithError("talvor failed");
  }
}

void talvorVersion(benchmark::State& state) {
  for (auto _ : state) {
    if (!runProgram({TALVOR, "--version"}, "/dev/null")) state.SkipWithError("talvor failed");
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
    // The script arrives on standard input and ends with Quit(), so the process exits by itself.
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
      {"process: talvor --version", talvorVersion, 0},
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
    {"talvor logon job / /bin/true", {"process: talvor logon job"}, {"process: /bin/true"}, 3},
    {"talvor --version / /bin/true", {"process: talvor --version"}, {"process: /bin/true"}, 2.5},
    // Each wait string costs one search; a pause of 208 ms before it would show here.
    {"two shown wait strings / the searches alone",
     {"process: talvor, two wait strings already shown"},
     {"process: talvor, the same two searches unwaited"},
     0},
};

// Memory: talvor's resident set with one private session open and with kMoreSessions more,
// each on a TCP connection of its own to the demo host. talvor reads its commands from a
// FIFO, so that it is still running, its sessions open, when the figure is taken.
constexpr int kMoreSessions = 20;
constexpr double kSessionTargetKb = 48;

// talvor's VmRSS in KB once it has opened `sessions` sessions (A, B, ...) and searched the
// last one's screen; -1 when it did not get there within 30 s.
long residentKbWith(int sessions) {
  const std::string fifo = path("commands.fifo");
  ::unlink(fifo.c_str());
  if (::mkfifo(fifo.c_str(), 0600) != 0) return -1;
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = TALVOR;
  char* argv[] = {program.data(), const_cast<char*>(fifo.c_str()), nullptr};
  pid_t pid;
  bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (!started) {
    ::close(out[0]);
    return -1;
  }
  int commands = ::open(fifo.c_str(), O_WRONLY);
  std::string text = "-A\r\n";
  for (int i = 0; i < sessions; ++i) text += std::string("1 ") + char('A' + i) + "\r\n";
  text += "6 DEMONSTRATION\r\n";
  bool sent = commands >= 0 && ::write(commands, text.data(), text.size()) == ssize_t(text.size());
  // The search's answer says that every session before it is open.
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (sent && seen.find("returned length data") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    char buffer[512];
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, std::size_t(n));
  }
  long kb = -1;
  if (seen.find("returned length data") != std::string::npos) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) kb = std::stol(line.substr(6));
    }
  }
  if (commands >= 0) ::close(commands);  // the end of the commands ends talvor
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return kb;
}

// The median of five rounds, each taking both figures, so that a busy moment touches both.
void reportMemory() {
  std::string table;
  for (int i = 0; i <= kMoreSessions; ++i) {
    table += std::string(1, char('A' + i)) + " S" + char('A' + i) + " tn3270://" + host->address() +
             "\n";
  }
  if (!host->useSessions(table)) return;
  std::vector<double> perSession;
  for (int round = 0; round < 5; ++round) {
    long one = residentKbWith(1), more = residentKbWith(1 + kMoreSessions);
    if (one < 0 || more < 0) {
      std::printf("\nmemory: talvor did not open its sessions\n");
      return;
    }
    perSession.push_back(double(more - one) / kMoreSessions);
  }
  std::sort(perSession.begin(), perSession.end());
  const double kb = perSession[perSession.size() / 2];
  std::printf("\n%-58s %9s %7s\n", "memory (KB)", "figure", "target");
  std::printf("%-58s %9.0f %7.0f  %s\n", "talvor RSS per further private session", kb,
              kSessionTargetKb, kb <= kSessionTargetKb ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchHost demo("job_bench");
  if (!demo.ok()) return 1;
  host = &demo;
  if (!prepare()) return 1;
  bench::runBenchmarks(argc, argv, registerAll, "figure (ours / floor or peer)", kRatios);
  reportMemory();
  return 0;
}
