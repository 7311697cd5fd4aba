#include "demohost/dbcs_text.h"

#include <optional>

#include "platform/utf8.h"
#include "tn3270/datastream_codes.h"
#include "tn3270/dbcs_set.h"

namespace demohost {
namespace {

constexpr char kShiftOut = char(tn3270::ds::kShiftOut);
constexpr char kShiftIn = char(tn3270::ds::kShiftIn);

// The next character of UTF-8 text, moving `at` past it; U+FFFD for a broken sequence.
char32_t nextCodePoint(std::string_view s, size_t& at) {
  const platform::Utf8Char next = platform::nextUtf8(s.substr(at));
  at += next.length;
  return next.status == platform::Utf8Status::Whole ? next.character : U'\uFFFD';
}

}  // namespace

std::string mixedFromHost(std::span<const uint8_t> host, const tn3270::CodePage& page) {
  std::string out;
  out.reserve(host.size());
  bool shifted = false;
  for (uint8_t b : host) {
    if (b == tn3270::ds::kShiftOut || b == tn3270::ds::kShiftIn) {
      shifted = b == tn3270::ds::kShiftOut;
      out.push_back(char(b));
    } else {
      out.push_back(char(shifted ? b : page.local(b)));
    }
  }
  return out;
}

std::vector<uint8_t> mixedToHost(std::string_view text, const tn3270::CodePage& page) {
  std::vector<uint8_t> out;
  out.reserve(text.size());
  bool shifted = false;
  for (char c : text) {
    if (c == kShiftOut || c == kShiftIn) {
      shifted = c == kShiftOut;
      out.push_back(uint8_t(c));
    } else {
      out.push_back(shifted ? uint8_t(c) : page.host(uint8_t(c)));
    }
  }
  return out;
}

std::string mixedFromUtf8(std::string_view utf8, const tn3270::CodePage& page) {
  const tn3270::DoubleByteSet* set = page.doubleByteSet();
  std::string out;
  bool shifted = false;
  for (size_t at = 0; at < utf8.size();) {
    char32_t c = nextCodePoint(utf8, at);
    std::optional<uint8_t> single = page.localOf(c);
    std::optional<uint16_t> pair;
    if (!single && set != nullptr) pair = set->hostOf(std::u32string_view(&c, 1));
    if (pair) {
      if (!shifted) out.push_back(kShiftOut);
      shifted = true;
      out.push_back(char(*pair >> 8));
      out.push_back(char(*pair & 0xFF));
      continue;
    }
    if (shifted) out.push_back(kShiftIn);
    shifted = false;
    out.push_back(single ? char(*single) : '?');
  }
  if (shifted) out.push_back(kShiftIn);
  return out;
}

}  // namespace demohost
