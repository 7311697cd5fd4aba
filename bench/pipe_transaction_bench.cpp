// What one pipe transaction costs: a comment line through talvor ("* ..." answered "OK\r\n")
// against the bare SEQPACKET round trip between two processes that it stands on. Both run in
// the same process, one after the other, so their times can be compared directly.
//
//   build/bench/pipe_transaction_bench
#include "pipeclient/argument_block.h"
#include "pipeclient/connection.h"
#include "pipeclient/talvor_start.h"
#include "platform/named_pipe.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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
    using namespace platform;
    char dir[] = "/tmp/talvor-bench-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        state.SkipWithError("no pipe directory");
        return;
    }
    ::setenv("TALVOR_PIPE_DIR", dir, 1);
    ::setenv("TALVOR_PROGRAM", TALVOR, 0);
    char block[256];
    pipeclient::buildArgumentBlock("\\pipe\\bench", block, sizeof block);
    Hpipe pipe = 0;
    if (DosMakeNmPipe(pipeclient::pipeNameOf(block), &pipe, kNpOpenMode, kNpPipeMode, 4096, 4096,
                      5000) != kNoError ||
        pipeclient::startTalvor(block, pipe) != kNoError ||
        pipeclient::connectWithRetries(pipe, {2000, 5}, nullptr) != kNoError) {
        state.SkipWithError("talvor did not start");
        return;
    }
    char reply[4096];
    std::size_t got = 0;
    for (auto _ : state) {
        if (DosTransactNmPipe(pipe, kComment, sizeof kComment - 1, reply, sizeof reply, &got) !=
                kNoError ||
            got != 4) {
            state.SkipWithError("transaction failed");
            break;
        }
    }
    closeNamedPipe(pipe);
    ::rmdir(dir);
}

BENCHMARK(rawRoundTrip)->Name("raw SEQPACKET round trip");
BENCHMARK(talvorCommentTransaction)->Name("comment line through talvor");

}  // namespace

BENCHMARK_MAIN();
