/*
 * Lets a file transfer read and write a descriptor it was handed, which is closed with the object;
 * error_ keeps the code of the latest call.
 */
#include "agent/passed_file.h"

#include <algorithm>

#include "platform/file_services.h"
#include "platform/socket_io.h"

namespace agent {

PassedFile::~PassedFile() {
  platform::closeFd(fd_);
}

std::optional<size_t> PassedFile::read(std::span<uint8_t> buffer) {
  // The length is 16 bits wide, so one call reads at most 65535 bytes, even into a larger buffer.
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(buffer.size(), 0xFFFF));
  std::uint16_t got = 0;
  error_ = platform::DosRead(static_cast<platform::Handle>(fd_), buffer.data(), length, &got);
  if (error_ != platform::kNoError) return std::nullopt;
  return got;
}

bool PassedFile::write(std::span<const uint8_t> data) {
  while (!data.empty()) {
    const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(data.size(), 0xFFFF));
    std::uint16_t written = 0;
    error_ = platform::DosWrite(static_cast<platform::Handle>(fd_), data.data(), length, &written);
    if (error_ != platform::kNoError) return false;
    // Writing nothing without an error counts as a full disk; otherwise the loop would never end.
    if (written == 0) {
      error_ = platform::kDiskFull;
      return false;
    }
    data = data.subspan(written);
  }
  return true;
}

}  // namespace agent
