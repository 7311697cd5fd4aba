// The speed of IND$FILE's two state machines joined in memory (no sockets): a 4 MiB file sent
// to the demo host's data sets and received back, in binary and as text (ASCII CRLF, lines of
// 80 characters), with DDM buffers of 4 KiB, the terminal's default 16 KiB and the largest
// (32767 bytes): the buffer sets how many records, each a round trip on a real connection,
// a transfer takes.
//
//   build-bench/bench/file_transfer_bench      (scripts/bench builds and runs it)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "demohost/ind_file.h"
#include "tests/support/memory_transfer_file.h"
#include "tn3270/file_transfer.h"

namespace {

using MemoryFile = testsupport::MemoryTransferFile;

// Runs one command between the two sides until the host's last record.
void run(const std::string& command, demohost::DataSetStore& store, MemoryFile& file,
         size_t bufferSize) {
  demohost::IndFileParse p = demohost::parseIndFileCommand(command, "BENCH");
  demohost::IndFileTransfer host(*p.command, store, bufferSize);
  tn3270::FileTransfer client({p.command->put, p.command->ascii, p.command->crlf},
                              tn3270::defaultCodePage(), file, bufferSize);
  std::vector<demohost::Bytes> toClient = host.start();
  while (!toClient.empty()) {
    std::vector<demohost::Bytes> next;
    for (const demohost::Bytes& record : toClient) {
      for (size_t at = 1; at + 3 <= record.size();) {
        size_t length = size_t(record[at] << 8 | record[at + 1]);
        tn3270::dft::Bytes reply = client.handle(std::span(record).subspan(at, length));
        if (!reply.empty()) {
          std::vector<demohost::Bytes> out = host.receive(reply);
          next.insert(next.end(), out.begin(), out.end());
        }
        at += length;
      }
    }
    toClient = std::move(next);
  }
}

std::vector<uint8_t> content(bool text) {
  // Text of whole lines: a last line without its line end would come back with one.
  const size_t size = text ? (4u << 20) / 81 * 81 : 4u << 20;
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    bytes.push_back(text ? (i % 81 == 80 ? '\n' : uint8_t('A' + i % 26)) : uint8_t(i * 131));
  }
  return bytes;
}

void roundTrip(benchmark::State& state, bool text) {
  std::vector<uint8_t> original = content(text);
  std::string options = text ? " ASCII CRLF" : "";
  const size_t bufferSize = size_t(state.range(0));
  for (auto _ : state) {
    demohost::DataSetStore store;
    MemoryFile up(original);
    run("IND$FILE PUT DATA" + options, store, up, bufferSize);
    MemoryFile down;
    run("IND$FILE GET DATA" + options, store, down, bufferSize);
    if (down.content != original) state.SkipWithError("the file came back changed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original.size()) * 2);
}

void BM_BinaryRoundTrip(benchmark::State& state) {
  roundTrip(state, false);
}
void BM_TextRoundTrip(benchmark::State& state) {
  roundTrip(state, true);
}

BENCHMARK(BM_BinaryRoundTrip)
    ->Arg(4096)
    ->Arg(tn3270::dft::kDefaultBufferSize)
    ->Arg(tn3270::dft::kLargestBufferSize)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRoundTrip)
    ->Arg(4096)
    ->Arg(tn3270::dft::kDefaultBufferSize)
    ->Arg(tn3270::dft::kLargestBufferSize)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
