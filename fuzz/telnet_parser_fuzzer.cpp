// The Telnet tokenizer on arbitrary bytes, cut into chunks where the first byte says: no
// crash, no record or subnegotiation over its cap, and the same events in any chunking.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "tn3270/telnet_parser.h"

using tn3270::telnet::Event;
using tn3270::telnet::Parser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t step = data[0] % 17 + 1;
  std::span<const uint8_t> bytes(data + 1, size - 1);
  Parser whole;
  std::vector<Event> a;
  whole.feed(bytes, a);
  Parser chunked;
  std::vector<Event> b;
  for (size_t i = 0; i < bytes.size(); i += step)
    chunked.feed(bytes.subspan(i, std::min(step, bytes.size() - i)), b);
  if (a != b) std::abort();
  for (const Event& e : a) {
    if (e.data.size() > Parser::kMaxRecord) std::abort();
  }
  return 0;
}
