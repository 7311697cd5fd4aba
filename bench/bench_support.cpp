#include "bench/bench_support.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

extern char** environ;

namespace bench {

BenchHost::BenchHost(const char* program) {
  ::signal(SIGPIPE, SIG_IGN);
  if (!demo_.error.empty()) {
    std::fprintf(stderr, "%s: no demo host: %s\n", program, demo_.error.c_str());
    return;
  }
  std::string dir = std::string("/tmp/") + program + "-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    std::fprintf(stderr, "%s: no directory in /tmp: %s\n", program, std::strerror(errno));
    return;
  }
  dir_ = dir;
  ok_ = true;
}

BenchHost::~BenchHost() {
  // The agent a bench started may still be removing its socket from the directory.
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

bool BenchHost::useSessions(const std::string& table) const {
  const std::string file = path("sessions");
  std::ofstream out(file);
  out << table;
  out.close();
  if (!out) return false;
  ::setenv("TALVOR_SESSIONS", file.c_str(), 1);
  return true;
}

std::uint16_t Library::call(std::uint16_t function, std::string_view text, std::uint16_t position) {
  if (text.size() >= sizeof data) return HLLAPI_RC_BAD_PARAMETER;
  std::memcpy(data, text.data(), text.size());
  data[text.size()] = '\0';
  std::uint16_t length = std::uint16_t(text.size());
  hllapiBounded(&function, data, sizeof data, &length, &position);
  return position;
}

bool Library::connect(const char* session) {
  return call(HLLAPI_CONNECT_PS, session) == 0 && call(HLLAPI_WAIT, " ") == 0;
}

bool Library::logOn() {
  return call(HLLAPI_SENDKEY, "DEMO@TDEMO@E") == 0 && call(HLLAPI_WAIT, " ") == 0 && atReady();
}

bool Library::atReady() {
  return call(HLLAPI_SEARCH_PS, "READY") == 0;
}

S3270::S3270(const std::string& address, std::vector<std::string> options) {
  int in[2], out[2];
  // Not inherited by the next s3270: each must see the end of its input when its own closes.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = "s3270";
  std::string host = address;
  std::vector<char*> argv{program.data()};
  for (std::string& option : options) argv.push_back(option.data());
  argv.push_back(host.data());
  argv.push_back(nullptr);
  bool started = posix_spawnp(&pid_, "s3270", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  toS3270_ = in[1];
  fromS3270_ = out[0];
  if (!started) pid_ = -1;
}

S3270::~S3270() {
  if (toS3270_ >= 0) ::close(toS3270_);
  if (fromS3270_ >= 0) ::close(fromS3270_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

std::string S3270::command(const std::string& text) {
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

bool S3270::logOn() {
  for (const char* step : {"Wait(30,InputField)", "String(\"DEMO\")", "Tab()", "String(\"DEMO\")",
                           "Enter()", "Wait(30,InputField)"}) {
    if (command(step).empty()) return false;
  }
  return true;
}

LoopbackPeer::LoopbackPeer(std::function<void(int fd)> serve) {
  platform::SocketResult listener = platform::listenTcp("127.0.0.1", 0);
  if (!listener.ok()) {
    error_ = "no listener";
    return;
  }
  listener_ = listener.value;
  std::string address = platform::localAddress(listener_);
  ::fcntl(listener_, F_SETFL, ::fcntl(listener_, F_GETFL) & ~O_NONBLOCK);  // accept waits
  peer_ = std::thread([fd = listener_, serve = std::move(serve)] {
    int other = ::accept(fd, nullptr, nullptr);
    if (other < 0) return;
    serve(other);
    ::close(other);
  });
  client_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(std::uint16_t(std::stoi(address.substr(address.rfind(':') + 1))));
  int one = 1;
  ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(client_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    error_ = "no connection";
    ::shutdown(listener_, SHUT_RDWR);  // the peer's accept gives up
  }
}

LoopbackPeer::~LoopbackPeer() {
  if (client_ >= 0) ::close(client_);
  if (peer_.joinable()) peer_.join();
  if (listener_ >= 0) ::close(listener_);
}

namespace {

// The console report, then the ratios from the medians of the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(const char* heading, const std::vector<Ratio>& ratios)
      : ConsoleReporter(OO_Tabular), heading_(heading), ratios_(ratios) {}

  void ReportRuns(const std::vector<Run>& runs) override {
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
    std::printf("\n%-58s %9s %7s\n", heading_, "ratio", "target");
    for (const Ratio& ratio : ratios_) print(ratio);
  }

 private:
  void print(const Ratio& ratio) {
    double top = 0, bottom = 0;
    for (const char* name : ratio.ours) {
      if (seconds_.count(name) == 0) return;
      top += seconds_[name];
    }
    for (const char* name : ratio.base) {
      if (seconds_.count(name) == 0) return;
      bottom += seconds_[name];
    }
    if (ratio.target > 0) {
      std::printf("%-58s %9.2f %7.2g  %s\n", ratio.what, top / bottom, ratio.target,
                  top / bottom <= ratio.target ? "met" : "NOT met");
    } else {
      std::printf("%-58s %9.2f\n", ratio.what, top / bottom);
    }
  }

  const char* heading_;
  std::vector<Ratio> ratios_;
  std::map<std::string, double> seconds_;
};

}  // namespace

void runBenchmarks(int argc, char** argv, void (*registerCases)(), const char* heading,
                   const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  registerCases();
  RatioReporter reporter(heading, ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

}  // namespace bench
