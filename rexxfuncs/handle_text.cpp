#include "rexxfuncs/handle_text.h"

namespace rexxfuncs {

ParsedHandle parseHandleText(const char* text, std::size_t length) {
  if (text == nullptr || length == 0 || text[0] < '0' || text[0] > '9')
    return {HandleTextKind::NotNumeric, 0};
  unsigned long value = 0;
  for (std::size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    // A number past the handle range is no handle; it must not wrap onto one.
    if (value > 0xFFFF) return {HandleTextKind::OutOfRange, 0};
  }
  return {HandleTextKind::Number, static_cast<platform::Hpipe>(value)};
}

}  // namespace rexxfuncs
