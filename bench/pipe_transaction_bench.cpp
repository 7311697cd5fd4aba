// What one pipe transaction costs: a comment line through talvor ("* ..." answered "OK\r\n")
// against the bare SEQPACKET round trip between two processes that it stands on. Both run in
// the same process, one after the other, so their times can be compared directly.
//
//   build/bench/pipe_transaction_bench
#include "bench/talvor_pipe.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

constexpr char kComment[] = "* a comment line";

// An echo process at the other end of a socket pair: every message comes back as "OK\r\n".
void rawRoundTrip(benchmark::State& state) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    state.SkipWithError("socketpair failed");
    return;
  }
  const pid_t echo = ::fork();
  if (echo == 0) {
    ::close(ends[0]);
    char buffer[512];
    while (::recv(ends[1], buffer, sizeof buffer, 0) > 0) ::send(ends[1], "OK\r\n", 4, 0);
    ::_exit(0);
  }
  ::close(ends[1]);
  char reply[4096];
  for (auto _ : state) {
    ::send(ends[0], kComment, sizeof kComment - 1, 0);
    benchmark::DoNotOptimize(::recv(ends[0], reply, sizeof reply, 0));
  }
  ::close(ends[0]);
  ::waitpid(echo, nullptr, 0);
}

// talvor started as the clients start it, on a pipe of this process's own.
void talvorCommentTransaction(benchmark::State& state) {
  TalvorPipe talvor("\\pipe\\bench", TALVOR);
  if (!talvor.ok()) {
    state.SkipWithError("talvor did not start");
    return;
  }
  for (auto _ : state) {
    if (talvor.transact(kComment).size() != 4) {
      state.SkipWithError("transaction failed");
      break;
    }
  }
}

BENCHMARK(rawRoundTrip)->Name("raw SEQPACKET round trip");
BENCHMARK(talvorCommentTransaction)->Name("comment line through talvor");

}  // namespace

BENCHMARK_MAIN();
