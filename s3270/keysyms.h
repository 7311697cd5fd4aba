// The key names the Key action takes: the X keysym names of the Latin-1 characters, and the
// few function keys it accepts without typing anything.
#pragma once

#include <optional>
#include <string_view>

namespace s3270 {

struct KeyName {
  bool known = false;
  char32_t character = 0;  // 0: a key with no character to type
};

// A Key argument: one character, 0xHEX or U+HEX (a character by its code), or a keysym name
// (case matters, as in X). Unknown: known is false.
KeyName parseKeyName(std::string_view arg);

}  // namespace s3270
