// The demo host's session (telnet, TN3270E framing, inbound records, the application) on
// arbitrary client bytes. The first byte picks a prefix that gets the session past
// negotiation (none, classic TN3270, TN3270E with every function), so that records reach
// the 3270 parsers; the second gives the chunk size the rest is fed in.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "demohost/demo_session.h"

namespace {

std::vector<uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::vector<uint8_t> prefix(uint8_t choice) {
  using namespace std::string_view_literals;
  switch (choice % 3) {
    case 1:
      return bytes(
          "\xFF\xFC\x28\xFF\xFB\x18\xFF\xFA\x18\x00IBM-3278-2\xFF\xF0"
          "\xFF\xFB\x19\xFF\xFD\x19\xFF\xFB\x00\xFF\xFD\x00"sv);
    case 2:
      return bytes(
          "\xFF\xFB\x28\xFF\xFA\x28\x02\x07IBM-3278-4-E\xFF\xF0"
          "\xFF\xFA\x28\x03\x07\x00\x02\x04\xFF\xF0"sv);
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  demohost::HostConfig config;
  demohost::LuPool pool({}, 8);  // one session needs one name
  demohost::UserDataSets dataSets;
  int64_t now = 0;
  demohost::DemoSession session(config, pool, dataSets, "fuzz", {}, now,
                                [] { return std::time_t(0); });
  session.receive(prefix(data[0]), now);
  size_t chunk = std::max<size_t>(1, data[1]);
  std::span<const uint8_t> rest(data + 2, size - 2);
  while (!rest.empty()) {
    size_t n = std::min(chunk, rest.size());
    session.receive(rest.first(n), now);
    rest = rest.subspan(n);
    now += 100;
    session.tick(now);
    // Output is bounded by what the host writes for each input, never unbounded growth.
    if (session.output().size() > (size_t(1) << 20)) std::abort();
    session.output().clear();
  }
  session.tick(now + 60000);
  return 0;
}
