// The local file of a text transfer in UTF-8, as a script in a UTF-8 locale (or with -utf8)
// has it: the transfer reads and writes the session code page's local characters, one byte
// each, and this turns them into UTF-8 on the way to the file and back. A character the page
// lacks is sent as '?'; a sequence that is not UTF-8 is dropped.
//
//   sessions::BackgroundFile file(fd, upload, ready);
//   s3270::Utf8TextFile text(file, page);
//   tn3270::FileTransfer ft(mode, page, text, bufferSize);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tn3270/codepage.h"
#include "tn3270/file_transfer.h"

namespace s3270 {

class Utf8TextFile final : public tn3270::TransferFile {
 public:
  Utf8TextFile(tn3270::TransferFile& file, const tn3270::CodePage& page)
      : file_(file), page_(page) {}

  std::optional<size_t> read(std::span<uint8_t> buffer) override;
  bool write(std::span<const uint8_t> data) override;
  bool mustWait(Need need, size_t bytes) const override;
  bool flush() override { return file_.flush(); }

 private:
  tn3270::TransferFile& file_;
  const tn3270::CodePage& page_;
  std::vector<uint8_t> carry_;    // the start of a character the last read cut
  std::vector<uint8_t> decoded_;  // local characters read, not yet handed out
  size_t taken_ = 0;
  bool end_ = false;
};

}  // namespace s3270
