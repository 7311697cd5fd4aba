// Command-file bytes of any kind: cut into lines on every channel kind and run through the
// EHLLAPI command executor, against a scripted host that changes the data area and the length
// word and ends every wait string at once. No line is longer than 254 characters, no call is
// given more than the 4096-byte data area, and no reply is longer than the report buffer.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "interpreter/ehllapi_executor.h"
#include "interpreter/line_cutter.h"
#include "tests/interpreter/fakes/scripted_hllapi.h"

namespace {

void runAll(const std::uint8_t* data, std::size_t size, interpreter::ChannelKind kind, int out,
            int far) {
  interpreter::LineCutter cutter(kind);
  std::size_t offset = 0;
  auto supply = [&] {
    const std::size_t n =
        size - offset < interpreter::kBlockSize ? size - offset : interpreter::kBlockSize;
    cutter.supply(reinterpret_cast<const char*>(data) + offset, static_cast<std::uint16_t>(n));
    offset += n;
  };
  supply();
  interpreter::CommandLine line;
  while (!cutter.endOfInput()) {
    while (cutter.cut(line) == interpreter::LineCutter::Step::NeedBlock) supply();
    if (line.length > interpreter::kLineLimit) std::abort();
    const char first = line.text[0];
    if ((first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z') ||
        (first >= 'a' && first <= 'z')) {
      interpreter::runEhllapiCommand(line.text, '"', "$INP$ protected",
                                     static_cast<platform::Handle>(out), kind, true);
      char reply[8192];
      ssize_t n;
      while ((n = ::recv(far, reply, sizeof reply, MSG_DONTWAIT)) > 0) {
        if (n > static_cast<ssize_t>(interpreter::kReportSize)) std::abort();
      }
    }
    line.clear();
  }
  for (const fakes::HllapiCall& call : fakes::hllapiCalls()) {
    if (call.capacity > interpreter::kDataAreaSize) std::abort();
  }
  fakes::resetHllapi();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int fds[2] = {-1, -1};
  if (fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) std::abort();
  fakes::resetHllapi();
  fakes::setDefaultHllapiAnswer({7, 3000, std::string(size % 300, 'R')});
  for (interpreter::ChannelKind kind :
       {interpreter::ChannelKind::File, interpreter::ChannelKind::Device,
        interpreter::ChannelKind::Pipe}) {
    runAll(data, size, kind, fds[0], fds[1]);
  }
  return 0;
}
