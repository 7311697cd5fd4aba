#pragma once
// A local file for file-transfer tests and benchmarks, held in memory, that can be told to fail.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tn3270/file_transfer.h"

namespace testsupport {

class MemoryTransferFile : public tn3270::TransferFile {
 public:
  explicit MemoryTransferFile(std::vector<uint8_t> initial = {}) : content(std::move(initial)) {}
  std::optional<size_t> read(std::span<uint8_t> buffer) override {
    if (failReads) return {};
    size_t n = std::min(buffer.size(), content.size() - readAt);
    std::copy_n(content.begin() + std::ptrdiff_t(readAt), n, buffer.begin());
    readAt += n;
    return n;
  }
  bool write(std::span<const uint8_t> data) override {
    if (failWrites) return false;
    content.insert(content.end(), data.begin(), data.end());
    return true;
  }
  std::vector<uint8_t> content;
  size_t readAt = 0;
  bool failReads = false;
  bool failWrites = false;
};

}  // namespace testsupport
