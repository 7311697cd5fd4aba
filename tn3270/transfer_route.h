// Where the file-transfer parts of a host write go: each file-transfer structured field to the
// IND$FILE transfer that runs, and a Read Modified, while an upload record may not have
// reached the host, to that record again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tn3270/file_transfer.h"
#include "tn3270/outbound.h"

namespace tn3270 {

struct TransferRoute {
  bool replaceReply = false;  // send `reply` instead of the write's own reply
  std::vector<uint8_t> reply;
  std::vector<std::vector<uint8_t>> answers;  // the transfer's answers to its fields, in order
  bool held = false;   // the transfer holds its answer to a field (FileTransfer::resume)
  size_t dropped = 0;  // fields that came with no transfer running
};

// `transfer` may be null (none runs).
TransferRoute routeTransfer(FileTransfer* transfer, std::span<const uint8_t> write,
                            const OutboundResult& applied);

}  // namespace tn3270
