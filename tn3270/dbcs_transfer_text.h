// IND$FILE's ASCII mode on a double-byte page: the local file is UTF-8 text, the host's
// records hold the page's EBCDIC with each run of double-byte characters between SO and SI,
// as s3270 sends and takes them. Both sides go through the host program's fixed table on the
// wire (file_transfer_text.h). Characters may be cut anywhere between chunks; a run is closed
// before every control character, so that no record ends shifted out.
//
//   DoubleByteToHost up(page);
//   up.convert(utf8Chunk, wire);       // controls (CR, LF, ...) are left to the caller
//   DoubleByteFromHost down(page);
//   down.convert(wireChunk, utf8);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tn3270/codepage.h"

namespace tn3270 {

class DoubleByteToHost {
 public:
  explicit DoubleByteToHost(const CodePage& page) : page_(page) {}
  // Appends the wire form of UTF-8 bytes; a byte below 20 (CR, LF, ...) ends any run and is
  // passed on as it is. A character the page lacks goes as '?'.
  void convert(std::span<const uint8_t> utf8, std::vector<uint8_t>& out);

 private:
  void put(char32_t c, std::vector<uint8_t>& out);

  const CodePage& page_;
  bool shifted_ = false;
  std::string partial_;  // the start of a UTF-8 sequence the chunk cut
};

class DoubleByteFromHost {
 public:
  explicit DoubleByteFromHost(const CodePage& page) : page_(page) {}
  // Appends the UTF-8 form of wire bytes; a control byte other than SO and SI ends any run
  // and is passed on as it is.
  void convert(std::span<const uint8_t> wire, std::vector<uint8_t>& out);

 private:
  const CodePage& page_;
  bool shifted_ = false;
  int lead_ = -1;  // the first byte of a double byte the chunk cut
};

}  // namespace tn3270
