#include "s3270/script_text.h"

#include <array>
#include <cstdint>

#include "tn3270/dbcs_pc_encoding.h"
#include "tn3270/dbcs_set.h"

namespace s3270 {

namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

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
    size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5) length = 0;
    char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    size_t k = 1;
    for (; length != 0 && k < length && i + k < text.size(); ++k) {
      auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) break;
      c = (c << 6) | (next & 0x3F);
    }
    if (length == 0 || k != length) {
      i += k;  // not UTF-8: the bytes read so far are dropped
      continue;
    }
    i += length;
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
    std::optional<uint16_t> code;
    if (set != nullptr && i + 1 < text.size())
      code = tn3270::doubleByteOfPc(*set, b, static_cast<uint8_t>(text[i + 1]));
    if (code) {
      for (char32_t c : set->characters(*code)) appendUtf8(out, c);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += byte;
      continue;
    }
    std::optional<char32_t> c = page.character(b);
    appendUtf8(out, c ? *c : U' ');
  }
  return out;
}

}  // namespace s3270
