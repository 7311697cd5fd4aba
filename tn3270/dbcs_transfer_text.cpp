#include "tn3270/dbcs_transfer_text.h"

#include <optional>

#include "tn3270/datastream_codes.h"
#include "tn3270/dbcs_set.h"
#include "tn3270/file_transfer_text.h"

namespace tn3270 {
namespace {

constexpr uint8_t kFirstGraphic = 0x20;

void appendUtf8(std::vector<uint8_t>& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<uint8_t>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<uint8_t>(0xE0 | (c >> 12)));
    out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<uint8_t>(0xF0 | (c >> 18)));
    out.push_back(static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  }
}

// How many bytes the UTF-8 sequence a lead byte starts has; 0 for a byte that starts none.
size_t sequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

}  // namespace

void DoubleByteToHost::put(char32_t c, std::vector<uint8_t>& out) {
  const DoubleByteSet* set = page_.doubleByteSet();
  std::optional<uint8_t> single = page_.localOf(c);
  std::optional<uint16_t> pair;
  if (!single && set != nullptr) pair = set->hostOf(std::u32string_view(&c, 1));
  if (pair) {
    if (!shifted_) out.push_back(indFileAscii(ds::kShiftOut));
    shifted_ = true;
    out.push_back(indFileAscii(static_cast<uint8_t>(*pair >> 8)));
    out.push_back(indFileAscii(static_cast<uint8_t>(*pair)));
    return;
  }
  if (shifted_) out.push_back(indFileAscii(ds::kShiftIn));
  shifted_ = false;
  out.push_back(indFileAscii(page_.host(single ? *single : uint8_t('?'))));
}

void DoubleByteToHost::convert(std::span<const uint8_t> utf8, std::vector<uint8_t>& out) {
  for (uint8_t b : utf8) {
    if (partial_.empty() && b < kFirstGraphic) {
      if (shifted_) out.push_back(indFileAscii(ds::kShiftIn));
      shifted_ = false;
      out.push_back(b);
      continue;
    }
    if (!partial_.empty() && (b & 0xC0) != 0x80) {
      put(U'?', out);  // a sequence broken off: its bytes stand for one unknown character
      partial_.clear();
      if (b < kFirstGraphic) {
        convert(std::span<const uint8_t>(&b, 1), out);
        continue;
      }
    }
    partial_.push_back(static_cast<char>(b));
    size_t length = sequenceLength(static_cast<uint8_t>(partial_[0]));
    if (length == 0) {
      put(U'?', out);
      partial_.clear();
      continue;
    }
    if (partial_.size() < length) continue;
    char32_t c = length == 1   ? uint8_t(partial_[0])
                 : length == 2 ? uint8_t(partial_[0]) & 0x1F
                 : length == 3 ? uint8_t(partial_[0]) & 0x0F
                               : uint8_t(partial_[0]) & 0x07;
    for (size_t k = 1; k < length; ++k) c = c << 6 | (uint8_t(partial_[k]) & 0x3F);
    partial_.clear();
    put(c, out);
  }
}

void DoubleByteFromHost::convert(std::span<const uint8_t> wire, std::vector<uint8_t>& out) {
  const DoubleByteSet* set = page_.doubleByteSet();
  for (uint8_t w : wire) {
    uint8_t e = indFileEbcdic(w);
    if (e == ds::kShiftOut || e == ds::kShiftIn) {
      shifted_ = e == ds::kShiftOut;
      lead_ = -1;
      continue;
    }
    if (w < kFirstGraphic) {
      shifted_ = false;
      lead_ = -1;
      out.push_back(w);
      continue;
    }
    if (!shifted_) {
      std::optional<char32_t> c = page_.character(page_.local(e));
      appendUtf8(out, c ? *c : U'?');
      continue;
    }
    if (lead_ < 0) {
      lead_ = e;
      continue;
    }
    uint16_t code = static_cast<uint16_t>(lead_ << 8 | e);
    lead_ = -1;
    std::u32string chars = set != nullptr ? set->characters(code) : std::u32string();
    if (code == 0x4040) chars = U"\u3000";
    if (chars.empty()) chars = U"?";
    for (char32_t c : chars) appendUtf8(out, c);
  }
}

}  // namespace tn3270
