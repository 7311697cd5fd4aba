#include "s3270/script_text.h"

#include <array>
#include <cstdint>

#include "platform/utf8.h"
#include "tn3270/dbcs_pc_encoding.h"
#include "tn3270/dbcs_set.h"

namespace s3270 {

std::string localFromUtf8(std::string_view text, const tn3270::CodePage& page) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    platform::Utf8Char next = platform::nextUtf8(text.substr(i));
    i += next.length;  // bytes that are not UTF-8 are dropped
    if (next.status != platform::Utf8Status::Whole) continue;
    char32_t c = next.character;
    if (std::optional<uint8_t> local = page.localOf(c)) {
      out += static_cast<char>(*local);
    } else if (const tn3270::DoubleByteSet* set = page.doubleByteSet()) {
      // A double-byte character as the two bytes of the page's PC encoding, which typing
      // takes as the character.
      std::optional<uint16_t> code = set->hostOf(std::u32string_view(&c, 1));
      std::optional<std::array<uint8_t, 2>> pc;
      if (code) pc = tn3270::pcBytesOf(*set, *code);
      if (pc) out += {static_cast<char>((*pc)[0]), static_cast<char>((*pc)[1])};
    }
  }
  return out;
}

std::string utf8FromLocal(std::string_view text, const tn3270::CodePage& page) {
  std::string out;
  out.reserve(text.size());
  const tn3270::DoubleByteSet* set = page.doubleByteSet();
  for (size_t i = 0; i < text.size(); ++i) {
    char byte = text[i];
    auto b = static_cast<uint8_t>(byte);
    std::optional<uint16_t> code = tn3270::pcPairAt(page, text, i);
    if (code) {
      for (char32_t c : set->characters(*code)) platform::appendUtf8(out, c);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += byte;
      continue;
    }
    std::optional<char32_t> c = page.character(b);
    platform::appendUtf8(out, c ? *c : U' ');
  }
  return out;
}

}  // namespace s3270
