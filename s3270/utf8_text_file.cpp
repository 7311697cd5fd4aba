#include "s3270/utf8_text_file.h"

#include <algorithm>
#include <string_view>

#include "platform/utf8.h"

namespace s3270 {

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
      const std::string_view rest(reinterpret_cast<const char*>(carry_.data()) + at,
                                  carry_.size() - at);
      const platform::Utf8Char next = platform::nextUtf8(rest);
      if (next.status == platform::Utf8Status::Cut) break;  // the rest comes with the next read
      if (next.status == platform::Utf8Status::Broken) {
        ++at;
        continue;
      }
      at += next.length;
      const char32_t c = next.character;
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
  std::string out;
  out.reserve(data.size());
  for (uint8_t b : data) {
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    platform::appendUtf8(out, page_.character(b).value_or(U'?'));
  }
  return file_.write({reinterpret_cast<const uint8_t*>(out.data()), out.size()});
}

bool Utf8TextFile::mustWait(Need need, size_t bytes) const {
  if (need == Need::Read && taken_ < decoded_.size()) return false;
  // A local character takes up to three bytes in UTF-8.
  return file_.mustWait(need, need == Need::Write ? bytes * 3 : bytes);
}

}  // namespace s3270
