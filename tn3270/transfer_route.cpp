#include "tn3270/transfer_route.h"

#include "tn3270/datastream_codes.h"

namespace tn3270 {

TransferRoute routeTransfer(FileTransfer* transfer, std::span<const uint8_t> write,
                            const OutboundResult& applied) {
  TransferRoute route;
  bool readModified =
      !write.empty() && (write[0] == ds::kReadModified || write[0] == ds::kReadModifiedLocal);
  if (readModified && transfer && !transfer->pendingReply().empty()) {
    route.replaceReply = true;
    route.reply = transfer->pendingReply();
  }
  for (const std::vector<uint8_t>& field : applied.fileTransferFields) {
    if (!transfer) {
      ++route.dropped;
      continue;
    }
    std::vector<uint8_t> answer = transfer->handle(field);
    if (!answer.empty()) route.answers.push_back(std::move(answer));
    route.held = route.held || transfer->holding();
  }
  return route;
}

}  // namespace tn3270
