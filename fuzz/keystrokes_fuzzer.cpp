// The SENDKEY keystroke parser on arbitrary bytes: the first byte is the escape character,
// the rest the keystroke string.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ehllapi/keystrokes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  char escape = char(data[0]);
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  ehllapi::KeystrokeParse parse = ehllapi::parseKeystrokes(text, escape);
  // Every key takes at least one byte; an invalid string says where and yields no key.
  if (parse.keys.size() > text.size()) std::abort();
  if (!parse.valid && (parse.errorOffset >= text.size() || !parse.keys.empty() ||
                       text[parse.errorOffset] != escape)) {
    std::abort();
  }
  return 0;
}
