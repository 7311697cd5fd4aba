// SENDQUIL's handle text on arbitrary bytes: a number is a handle only when it fits one.
#include <cstdint>
#include <cstdlib>

#include "rexxfuncs/handle_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const rexxfuncs::ParsedHandle parsed = rexxfuncs::parseHandleText(text, size);
  const bool digitFirst = size > 0 && text[0] >= '0' && text[0] <= '9';
  if ((parsed.kind == rexxfuncs::HandleTextKind::NotNumeric) == digitFirst) std::abort();
  if (parsed.kind != rexxfuncs::HandleTextKind::Number) return 0;
  unsigned long value = 0;
  for (std::size_t i = 0; i < size && text[i] >= '0' && text[i] <= '9' && value <= 0xFFFF; ++i)
    value = value * 10 + static_cast<unsigned long>(text[i] - '0');
  if (value != parsed.handle) std::abort();
  return 0;
}
