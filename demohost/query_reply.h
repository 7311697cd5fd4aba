// Reads a terminal's Query Reply (the AID 88 record answering Read Partition Query) for what
// the host needs: the usable area, the default and alternate sizes, colour and highlighting.
//
//   QueryInfo info = parseQueryReply(recordAfterAid);
//   if (info.alternateRows) rows = info.alternateRows;
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace demohost {

struct QueryInfo {
  uint16_t usableColumns = 0;  // 0: no Usable Area reply
  uint16_t usableRows = 0;
  uint16_t defaultColumns = 0;  // 0: no Implicit Partition reply
  uint16_t defaultRows = 0;
  uint16_t alternateColumns = 0;
  uint16_t alternateRows = 0;
  bool colour = false;
  bool highlighting = false;
  uint16_t ddmOutbound =
      0;              // DDM reply: the largest file-transfer field the terminal takes; 0: none
  std::string error;  // a malformed structured field; the fields before it are kept
};

// record: the bytes after the AID byte 88.
QueryInfo parseQueryReply(std::span<const uint8_t> record);

}  // namespace demohost
