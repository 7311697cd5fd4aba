// talvor-s3270 against s3270: one script that logs on and walks through the demo
// application (the wrong password, READY commands, the profile form, PF3, LOGOFF), run as a
// whole process by each on the same demo host on a loopback TCP port; and talvor-s3270 on the
// built-in demo host (demo:), with no network at all.
//
//   build-bench/bench/s3270_bench      (scripts/bench builds and runs it)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"

extern char** environ;

namespace {

bench::BenchHost* host = nullptr;

// Runs a program to its end with the script on standard input and its output thrown away;
// true when it exits 0.
bool runScript(std::string program, const std::string& script) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string model = "-model", two = "2";
  char* argv[] = {program.data(), model.data(), two.data(), nullptr};
  pid_t pid;
  bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The walk, from Connect to Quit, on the host the name gives.
std::string walk(const std::string& hostName) {
  std::string s = "Connect(" + hostName + ")\nWait(30,InputField)\nAscii()\n";
  s += "String(\"demo\")\nTab()\nString(\"nope\")\nEnter()\nWait(30,Unlock)\nAscii()\n";
  s += "EraseEOF()\nString(\"DEMO\")\nTab()\nEraseEOF()\nString(\"DEMO\")\nEnter()\n";
  s += "Wait(30,Unlock)\nAscii()\n";
  for (const char* command : {"time", "listcat", "echo Hello", "screen", "profile"})
    s += std::string("String(\"") + command + "\\n\")\nWait(30,Unlock)\nAscii()\n";
  s += "String(\"Ada Lovelace\")\nTab()\nString(\"42\")\nEnter()\nWait(30,Unlock)\nAscii()\n";
  s += "PF(3)\nWait(30,Unlock)\nString(\"logoff\\n\")\nWait(30,Unlock)\nAscii()\nQuit()\n";
  return s;
}

void s3270Walk(benchmark::State& state) {
  for (auto _ : state)
    if (!runScript("s3270", host->path("walk.s3270"))) state.SkipWithError("s3270 failed");
}

void talvorWalk(benchmark::State& state) {
  for (auto _ : state)
    if (!runScript(TALVOR_S3270, host->path("walk.s3270")))
      state.SkipWithError("talvor-s3270 failed");
}

void talvorDemoWalk(benchmark::State& state) {
  for (auto _ : state)
    if (!runScript(TALVOR_S3270, host->path("demo.s3270")))
      state.SkipWithError("talvor-s3270 failed");
}

void registerAll() {
  bench::addCase("s3270: logon and walk", s3270Walk)->Unit(benchmark::kMillisecond);
  bench::addCase("talvor-s3270: logon and walk", talvorWalk)->Unit(benchmark::kMillisecond);
  bench::addCase("talvor-s3270: logon and walk on demo:", talvorDemoWalk)
      ->Unit(benchmark::kMillisecond);
}

const std::vector<bench::Ratio> kRatios = {
    {"talvor-s3270 / s3270, logon and walk",
     {"talvor-s3270: logon and walk"},
     {"s3270: logon and walk"},
     0.5},
    {"talvor-s3270 on demo: / s3270 on the host",
     {"talvor-s3270: logon and walk on demo:"},
     {"s3270: logon and walk"},
     0},
};

}  // namespace

int main(int argc, char** argv) {
  bench::BenchHost demo("s3270_bench");
  if (!demo.ok()) return 1;
  host = &demo;
  std::ofstream(host->path("walk.s3270")) << walk(host->address());
  std::ofstream(host->path("demo.s3270")) << walk("demo:");
  bench::runBenchmarks(argc, argv, registerAll, "figure (ours / peer)", kRatios);
  return 0;
}
