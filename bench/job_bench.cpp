// Whole jobs, side by side in one run against one demo host on a loopback TCP port:
//   - file transfers of 20 MiB (binary) each way: SEND_FILE and RECEIVE_FILE in the library
//     against s3270's Transfer() on a second session of the same host, and against their
//     floor, one raw 16 KiB request and short response per record on a loopback TCP
//     connection;
//   - whole processes: a talvor command file that logs on, the same logon as an s3270
//     script, and /bin/true.
//
//   build-bench/bench/job_bench      (scripts/bench builds and runs it)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ehllapi/hllapi.h"
#include "tests/ehllapi/demo_hosts.h"

// Environment handed on to each program spawned here. The TALVOR_ settings that prepare() makes
// with setenv reach the talvor child this way, while the library reads the same settings inside
// this process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using ehllapi::testing_support::TcpDemoHost;

// 20 MiB is 20,971,520 bytes, exactly 1280 records of 16384, so rawRecords() moves the same amount
// as a file transfer without a partial last record. A size that is not a multiple of kRecord would
// make it send too much.
constexpr std::size_t kFileSize = 20u << 20;
constexpr std::size_t kRecord = 16384;

// Points at the local variable in main(), which outlives the benchmark runs. It is set before
// prepare(), which already needs the address.
TcpDemoHost* host = nullptr;
// Temporary directory made by prepare() and removed by main() after the runs.
fs::path work;

std::string path(const char* name) {
  return (work / name).string();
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

// s3270 with its script commands on a pipe; each command's output ends with "ok" or "error".
class S3270 {
 public:
  // Sets up two pipes, `in` for the commands and `out` for the replies, and puts the child's ends
  // on its standard input and output. A failure leaves pid_ at -1, which makes command() return
  // false, so callers notice it at logOn().
  explicit S3270(const std::string& address) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep this side's ends. If it held the write end of its own input, closing
    // toS3270_ would never give it an end of file and the wait in the destructor would not return.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>("s3270"), const_cast<char*>(address.c_str()), nullptr};
    bool started = posix_spawnp(&pid_, "s3270", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toS3270_ = in[1];
    fromS3270_ = out[0];
    if (!started) pid_ = -1;
  }
  ~S3270() {
    // The pipes are closed before the wait because end of input is what makes s3270 exit; waiting
    // first would block for good.
    if (toS3270_ >= 0) ::close(toS3270_);
    if (fromS3270_ >= 0) ::close(fromS3270_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  // Runs one command; false when it failed.
  bool command(const std::string& text) {
    std::string line = text + "\n";
    // A short write counts as failure, since half a command would leave the replies out of step
    // with the commands.
    if (pid_ <= 0 || ::write(toS3270_, line.data(), line.size()) != ssize_t(line.size()))
      return false;
    std::string output;
    char buffer[8192];
    for (;;) {
      // The reply is complete when its last line is the verdict. The newline in front keeps a data
      // line that merely ends in "ok" from matching, and the second form covers a reply with
      // nothing before the verdict. The test comes before each read, so a verdict split as "\no"
      // and "k\n" is still found.
      if (output.ends_with("\nok\n") || output == "ok\n") return true;
      if (output.ends_with("\nerror\n") || output == "error\n") return false;
      ssize_t n = ::read(fromS3270_, buffer, sizeof buffer);
      // End of file or a read error means that no verdict can come any more.
      if (n <= 0) return false;
      output.append(buffer, std::size_t(n));
    }
  }

  bool logOn() {
    // The logon panel opens with the cursor in the user id field. "DEMO" does not fill its 8
    // positions, so Tab() is needed to reach the password. The last wait holds until the next
    // screen accepts input, and the first failing step ends the sequence.
    for (const char* step : {"Wait(30,InputField)", "String(\"DEMO\")", "Tab()", "String(\"DEMO\")",
                             "Enter()", "Wait(30,InputField)"}) {
      if (!command(step)) return false;
    }
    return true;
  }

 private:
  pid_t pid_ = -1;
  int toS3270_ = -1;
  int fromS3270_ = -1;
};

// The library in this process, on session A of the benchmark's table.
struct Library {
  // Shared by input and output: the text goes in here, and a call may write its result over it.
  char data[4096];
  // Makes one call and returns what it leaves in `position`, which is where HLLAPI puts its return
  // code. The text has to fit in the 4096 bytes of `data`.
  std::uint16_t call(std::uint16_t function, const std::string& text) {
    // Clears what the previous call left, so that the bytes after the new text are zero.
    std::memset(data, 0, sizeof data);
    std::memcpy(data, text.data(), text.size());
    std::uint16_t length = std::uint16_t(text.size());
    std::uint16_t position = 0;
    hllapiBounded(&function, data, sizeof data, &length, &position);
    return position;
  }
  // Logged on at READY, without progress lines for transfers.
  bool logOn() {
    // Each step must return 0 before the next is tried. @T is Tab and @E is Enter, so the key
    // string fills in both logon fields and sends them. The search for READY then confirms that
    // the logon was accepted, which the wait alone does not show.
    return call(HLLAPI_SET_SESSION_PARMS, "QUIET") == 0 && call(HLLAPI_CONNECT_PS, "A") == 0 &&
           call(HLLAPI_WAIT, " ") == 0 && call(HLLAPI_SENDKEY, "DEMO@TDEMO@E") == 0 &&
           call(HLLAPI_WAIT, " ") == 0 && call(HLLAPI_SEARCH_PS, "READY") == 0;
  }
};

// Runs once per repetition. The logon lies before the loop and the reset after it, so neither is
// timed.
void librarySend(benchmark::State& state) {
  Library library;
  if (!library.logOn()) {
    state.SkipWithError("no logon");
    return;
  }
  for (auto _ : state) {
    // A finished transfer is reported by its own return code, not by 0 as the logon steps are.
    if (library.call(HLLAPI_SEND_FILE, path("file.bin") + " a:lib.bin") !=
        HLLAPI_RC_TRANSFER_COMPLETE)
      state.SkipWithError("SEND_FILE failed");
  }
  // Returns the library to its starting state, so that the next repetition can go through logOn()
  // from the beginning in the same process.
  library.call(HLLAPI_RESET_SYSTEM, " ");
}

void libraryReceive(benchmark::State& state) {
  Library library;
  // The host must hold lib.bin before it can be fetched, so one untimed send comes first. The file
  // comes back as lib.back, which leaves file.bin intact for the other cases.
  if (!library.logOn() || library.call(HLLAPI_SEND_FILE, path("file.bin") + " a:lib.bin") !=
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

// Starts a new s3270 for each repetition, outside the timed loop; its destructor ends the process
// again.
void s3270Send(benchmark::State& state) {
  S3270 s3270(host->address);
  if (!s3270.logOn()) {
    state.SkipWithError("s3270 did not log on");
    return;
  }
  for (auto _ : state) {
    if (!s3270.command(s3270Transfer(true))) state.SkipWithError("Transfer failed");
  }
}

void s3270Receive(benchmark::State& state) {
  S3270 s3270(host->address);
  // The untimed send puts s3270.bin on the host for the timed receives.
  if (!s3270.logOn() || !s3270.command(s3270Transfer(true))) {
    state.SkipWithError("s3270 did not log on");
    return;
  }
  for (auto _ : state) {
    if (!s3270.command(s3270Transfer(false))) state.SkipWithError("Transfer failed");
  }
}

// The floor under a transfer: the records of the file as raw 16 KiB requests on loopback
// TCP, each answered with a short response before the next goes.
void rawRecords(benchmark::State& state) {
  // Port 0 lets the kernel pick a free port, which is read back from the listener's address below.
  platform::SocketResult listener = platform::listenTcp("127.0.0.1", 0);
  if (!listener.ok()) {
    state.SkipWithError("no listener");
    return;
  }
  std::string address = platform::localAddress(listener.value);
  ::fcntl(listener.value, F_SETFL, ::fcntl(listener.value, F_GETFL) & ~O_NONBLOCK);  // accept waits
  // The peer plays the host: it takes one connection, answers each full record and ends when the
  // client closes.
  std::thread peer([fd = listener.value] {
    int other = ::accept(fd, nullptr, nullptr);
    // Both ends set TCP_NODELAY, so that small segments are not held back and the figure shows the
    // round trip, not a delay.
    int one = 1;
    ::setsockopt(other, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> record(kRecord);
    for (;;) {
      std::size_t got = 0;
      // TCP keeps no record boundaries and a recv may return part of a record, so the pieces are
      // gathered until 16384 bytes are there. Answering sooner would give more responses than
      // records.
      while (got < kRecord) {
        ssize_t n = ::recv(other, record.data() + got, kRecord - got, 0);
        if (n <= 0) {
          ::close(other);
          return;
        }
        got += std::size_t(n);
      }
      ::send(other, "response", 8, 0);
    }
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
    std::vector<char> record(kRecord, 'r');
    char response[64];
    for (auto _ : state) {
      for (std::size_t sent = 0; sent < kFileSize; sent += kRecord) {
        ::send(client, record.data(), record.size(), 0);
        // Waiting for the response keeps one record under way at a time, which makes 1280 round
        // trips per iteration.
        benchmark::DoNotOptimize(::recv(client, response, sizeof response, 0));
      }
    }
  }
  ::close(client);
  // The client socket is closed before this, since its end of stream is what takes the peer out of
  // its loop.
  peer.join();
  ::close(listener.value);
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
      {"process: s3270 logon job", s3270Logon, 0},
  };
  for (const Case& c : cases) {
    // Real time is used because much of the work is done by other threads and processes, whose CPU
    // time would not be counted here. The five repetitions supply the median that TargetReporter
    // compares.
    auto* b = benchmark::RegisterBenchmark(c.name, c.function)
                  ->UseRealTime()
                  ->Unit(benchmark::kMillisecond)
                  ->Repetitions(5)
                  ->ReportAggregatesOnly(true);
    if (c.iterations > 0) b->Iterations(c.iterations);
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
        // The key is the registered name without suffixes such as the repetition count, so it
        // equals the strings in Finalize(). The value is in the unit of the run, milliseconds
        // here, which cancels out in a ratio.
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    // Finalize() comes after the last report, when the medians are complete. The names below must
    // match those in registerAll() letter for letter, or the line is left out.
    ConsoleReporter::Finalize();
    std::printf("\n%-58s %9s %7s\n", "figure (ours / floor or peer)", "ratio", "target");
    ratio("SEND_FILE / s3270 Transfer() send", "library: SEND_FILE 20 MiB",
          "s3270: Transfer() send 20 MiB", 0.8);
    ratio("RECEIVE_FILE / s3270 Transfer() receive", "library: RECEIVE_FILE 20 MiB",
          "s3270: Transfer() receive 20 MiB", 0.8);
    ratio("SEND_FILE / raw records", "library: SEND_FILE 20 MiB",
          "raw: 16 KiB record + response, 20 MiB", 3);
    ratio("RECEIVE_FILE / raw records", "library: RECEIVE_FILE 20 MiB",
          "raw: 16 KiB record + response, 20 MiB", 3);
    ratio("talvor logon job / s3270 logon job", "process: talvor logon job",
          "process: s3270 logon job", 0);
    ratio("talvor logon job / /bin/true", "process: talvor logon job", "process: /bin/true", 0);
  }

 private:
  // A target of 0 is shown for information only.
  void ratio(const char* what, const char* ours, const char* base, double target) {
    // A case that was filtered out or skipped has no median, so its comparison is dropped instead
    // of being divided by zero.
    if (seconds_.count(ours) == 0 || seconds_.count(base) == 0) return;
    // Lower is better: 80 ms against 100 ms gives 0.80, which just meets a target of 0.8.
    double r = seconds_[ours] / seconds_[base];
    if (target > 0) {
      std::printf("%-58s %9.2f %7.2g  %s\n", what, r, target, r <= target ? "met" : "NOT met");
    } else {
      std::printf("%-58s %9.2f\n", what, r);
    }
  }
  std::map<std::string, double> seconds_;
};

// The job files and the file to move, in a fresh directory.
bool prepare() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/job-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return false;
  work = dir;
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything reads it.
  std::ofstream(path("sessions")) << "A BENCH tn3270://" << host->address << "\n";
  ::setenv("TALVOR_SESSIONS", path("sessions").c_str(), 1);
  ::setenv("TALVOR_PIPE_DIR", work.c_str(), 1);
  std::ofstream(path("logon.tal")) << "-A\r\n1 A\r\n3 DEMO@TDEMO@E\r\n";
  // The same steps as S3270::logOn(), with the connection in front and Quit() at the end, so both
  // logon jobs cover a whole process.
  std::ofstream(path("logon.s3270"))
      << "Connect(" << host->address << ")\nWait(30,InputField)\nString(\"DEMO\")\nTab()\n"
      << "String(\"DEMO\")\nEnter()\nWait(30,InputField)\nQuit()\n";
  std::string bytes(kFileSize, '\0');
  // A fixed start value gives the same bytes in each run. The multiplication wraps modulo 2^32,
  // and the top byte is taken because the low bits of such a generator repeat after short periods.
  // The first step from 7 gives 3429651764, whose top byte is 204.
  std::uint32_t x = 7;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 24);
  }
  std::ofstream(path("file.bin"), std::ios::binary) << bytes;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  // Declared first so that the host is still running when the last benchmark ends.
  TcpDemoHost demo;
  if (!demo.error.empty()) {
    std::fprintf(stderr, "job_bench: no demo host: %s\n", demo.error.c_str());
    return 1;
  }
  // Must precede prepare(), which writes the host's address into the job files.
  host = &demo;
  if (!prepare()) return 1;

  // Takes the benchmark library's own options, such as a filter, out of the arguments before the
  // cases are run.
  benchmark::Initialize(&argc, argv);
  registerAll();
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(work);
  return 0;
}
