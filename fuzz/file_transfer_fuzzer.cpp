// Both sides of IND$FILE on arbitrary bytes. The first byte picks the direction and the text
// options; the rest is cut into pieces (two length bytes, then the piece), each fed to the
// client side as a host field and to the host side as a terminal record.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "demohost/ind_file.h"
#include "tn3270/file_transfer.h"

namespace {

class MemoryFile : public tn3270::TransferFile {
 public:
  std::optional<size_t> read(std::span<uint8_t> buffer) override {
    size_t n = std::min(buffer.size(), content.size() - at);
    std::copy_n(content.begin() + ptrdiff_t(at), n, buffer.begin());
    at += n;
    return n;
  }
  bool write(std::span<const uint8_t> data) override {
    written += data.size();
    return true;
  }
  std::vector<uint8_t> content = std::vector<uint8_t>(3000, 0x41);
  size_t at = 0;
  size_t written = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  uint8_t mode = data[0];
  bool upload = mode & 1;
  MemoryFile file;
  tn3270::FileTransfer client({upload, bool(mode & 2), bool(mode & 4)}, tn3270::defaultCodePage(),
                              file, 300);

  constexpr uint64_t kCapacity = 4096;
  demohost::DataSetStore store(kCapacity);
  demohost::IndFileCommand command;
  command.put = mode & 8;
  command.dataSet = "FUZZ.DATA";
  command.ascii = mode & 2;
  command.crlf = mode & 4;
  command.lrecl = 1 + (mode >> 4);
  demohost::IndFileTransfer host(command, store, 300);
  host.start();

  std::span<const uint8_t> rest(data + 1, size - 1);
  while (rest.size() >= 2) {
    size_t n = std::min<size_t>(size_t(rest[0] << 8 | rest[1]), rest.size() - 2);
    std::span<const uint8_t> piece = rest.subspan(2, n);
    rest = rest.subspan(2 + n);
    tn3270::dft::Bytes reply = client.handle(piece);
    if (!reply.empty() && !tn3270::dft::parseClientReply(reply)) std::abort();
    for (const demohost::Bytes& record : host.receive(piece)) {
      if (record.empty() || record[0] != 0xF3) std::abort();
    }
  }
  // An upload never writes the local file; the store never holds more than it may.
  if (upload && file.written != 0) std::abort();
  if (store.room() > kCapacity) std::abort();
  return 0;
}
