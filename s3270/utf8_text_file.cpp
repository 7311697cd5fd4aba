#include "s3270/utf8_text_file.h"

#include <algorithm>

namespace s3270 {

namespace {

void appendUtf8(char32_t c, std::vector<uint8_t>& out) {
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

// The length of the sequence a byte starts: 1 for ASCII, 0 for one that starts none.
size_t sequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

}  // namespace

std::optional<size_t> Utf8TextFile::read(std::span<uint8_t> buffer) {
  // Decoding may give nothing for what one read brought (a cut character, bytes that are not
  // UTF-8): read on until it gives something or the file ends, for 0 means the end.
  while (taken_ == decoded_.size() && !end_) {
    decoded_.clear();
    taken_ = 0;
    std::vector<uint8_t> bytes(std::max<size_t>(buffer.size(), 4));
    std::optional<size_t> n = file_.read(bytes);
    if (!n) return std::nullopt;
    if (*n == 0) end_ = true;
    bytes.resize(*n);
    carry_.insert(carry_.end(), bytes.begin(), bytes.end());
    size_t at = 0;
    while (at < carry_.size()) {
      size_t length = sequenceLength(carry_[at]);
      if (length == 0) {
        ++at;
        continue;
      }
      if (at + length > carry_.size()) break;  // the rest comes with the next read
      char32_t c = length == 1 ? carry_[at] : carry_[at] & (0x7F >> length);
      bool valid = true;
      for (size_t k = 1; k < length; ++k) {
        valid = valid && (carry_[at + k] & 0xC0) == 0x80;
        c = (c << 6) | (carry_[at + k] & 0x3F);
      }
      if (!valid) {
        ++at;
        continue;
      }
      at += length;
      decoded_.push_back(c < 0x80 ? static_cast<uint8_t>(c) : page_.localOf(c).value_or('?'));
    }
    carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(at));
    if (end_) carry_.clear();  // a character cut by the end of the file
  }
  size_t n = std::min(buffer.size(), decoded_.size() - taken_);
  std::copy_n(decoded_.begin() + static_cast<std::ptrdiff_t>(taken_), n, buffer.begin());
  taken_ += n;
  return n;
}

bool Utf8TextFile::write(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(data.size());
  for (uint8_t b : data) {
    if (b < 0x80) {
      out.push_back(b);
      continue;
    }
    appendUtf8(page_.character(b).value_or(U'?'), out);
  }
  return file_.write(out);
}

bool Utf8TextFile::mustWait(Need need, size_t bytes) const {
  if (need == Need::Read && taken_ < decoded_.size()) return false;
  // A local character takes up to three bytes in UTF-8.
  return file_.mustWait(need, need == Need::Write ? bytes * 3 : bytes);
}

}  // namespace s3270
