// UTF-8 both ways: a character's bytes, and the next character of a text. Only well-formed
// UTF-8 decodes: no overlong form, no surrogate, nothing past U+10FFFF.
//
//   platform::appendUtf8(out, U'é');                  // out += "\xC3\xA9"
//   platform::Utf8Char next = platform::nextUtf8(text);
//   if (next.status == platform::Utf8Status::Whole) use(next.character);
//   text.remove_prefix(next.length);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Appends the UTF-8 bytes of a character; nothing for a value past U+10FFFF.
void appendUtf8(std::string& out, char32_t c);

enum class Utf8Status {
  Whole,   // a well-formed character
  Broken,  // the bytes do not begin one
  Cut,     // the text ends inside a character that was well formed so far
};

struct Utf8Char {
  Utf8Status status = Utf8Status::Broken;
  char32_t character = 0;  // when Whole
  // The bytes taken: the whole character, or, when Broken or Cut, the bytes that began one
  // before it broke or the text ended (at least 1).
  std::size_t length = 1;
};

// The first character of a text that is not empty.
Utf8Char nextUtf8(std::string_view text);

}  // namespace platform
