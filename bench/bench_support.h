// What the benches against the demo host share: the host on a loopback TCP port with a
// directory for the bench's files, the library and s3270 logging on to it, a loopback TCP peer
// for the floors, and the report that follows the figures with their ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ehllapi/hllapi.h"
#include "tests/ehllapi/demo_hosts.h"

namespace bench {

// A demo host on a loopback TCP port and a fresh directory under /tmp, removed at the end.
// SIGPIPE is ignored: a peer that has gone fails its case instead of ending the bench.
class BenchHost {
 public:
  // `program` names the bench in messages and in the directory's name.
  explicit BenchHost(const char* program);
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  bool ok() const { return ok_; }
  const std::string& address() const { return demo_.address; }  // "127.0.0.1:PORT"
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Writes the session table into the directory and points TALVOR_SESSIONS at it.
  bool useSessions(const std::string& table) const;

 private:
  ehllapi::testing_support::TcpDemoHost demo_;
  std::string dir_;
  bool ok_ = false;
};

// The library called in this process.
struct Library {
  char data[4096];
  // One call with `text` as its data string (and `position` in the position word); the
  // return code.
  std::uint16_t call(std::uint16_t function, std::string_view text, std::uint16_t position = 0);
  // CONNECT_PS to `session`, then WAIT for its keyboard.
  bool connect(const char* session);
  // From the logon panel: logs on as DEMO and waits for the READY prompt.
  bool logOn();
  // The READY prompt is on the screen.
  bool atReady();
};

// s3270 with its script commands on a pipe; each command's output ends with "ok" or "error".
class S3270 {
 public:
  // `options` go on s3270's command line before the host's address.
  explicit S3270(const std::string& address, std::vector<std::string> options = {});
  ~S3270();
  S3270(const S3270&) = delete;
  S3270& operator=(const S3270&) = delete;

  // Runs one command; its output, or an empty string when it failed.
  std::string command(const std::string& text);
  // From the logon panel: logs on as DEMO and waits for the READY prompt's input field.
  bool logOn();

 private:
  pid_t pid_ = -1;
  int toS3270_ = -1;
  int fromS3270_ = -1;
};

// A loopback TCP connection whose far end `serve` runs on a thread of its own (the far end is
// closed when it returns); the near end has TCP_NODELAY.
class LoopbackPeer {
 public:
  explicit LoopbackPeer(std::function<void(int fd)> serve);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int client() const { return client_; }
  // Why there is no connection; empty when there is one.
  const char* error() const { return error_; }

 private:
  int listener_ = -1;
  int client_ = -1;
  const char* error_ = nullptr;
  std::thread peer_;
};

// A case with what every case of these benches has: real time, five repetitions (the machine
// may be busy with other work) and only their aggregates reported.
template <class Function>
benchmark::internal::Benchmark* addCase(const char* name, Function&& function) {
  return benchmark::RegisterBenchmark(name, std::forward<Function>(function))
      ->UseRealTime()
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

// A figure after the report: the sum of the medians of `ours` over the sum of those of `base`,
// by case name ("name/arg" for a case with an argument).
struct Ratio {
  const char* what;
  std::vector<const char*> ours;
  std::vector<const char*> base;
  double target;  // the most it may be; 0: shown for information only
};

// Parses the benchmark library's arguments, registers the cases and runs them; prints the
// console report, then a table of the ratios under `heading`, from the medians of the cases
// (a ratio with a case that did not run is left out).
void runBenchmarks(int argc, char** argv, void (*registerCases)(), const char* heading,
                   const std::vector<Ratio>& ratios);

}  // namespace bench
