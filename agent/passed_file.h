// The local file of a transfer that a program runs on a shared session: the program opened it
// (its permissions, its current directory) and passed the descriptor; the agent reads or
// writes it from where the program left its offset.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "tn3270/file_transfer.h"

namespace agent {

class PassedFile final : public tn3270::TransferFile {
 public:
  explicit PassedFile(int fd) : fd_(fd) {}
  ~PassedFile() override;
  PassedFile(const PassedFile&) = delete;
  PassedFile& operator=(const PassedFile&) = delete;

  std::optional<size_t> read(std::span<uint8_t> buffer) override;
  bool write(std::span<const uint8_t> data) override;
  platform::Os2Error error() const { return error_; }

 private:
  int fd_;
  platform::Os2Error error_ = platform::kNoError;
};

}  // namespace agent
