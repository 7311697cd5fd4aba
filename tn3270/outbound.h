// The outbound 3270 data stream interpreter: one host record (a command with its WCC,
// orders and data, or structured fields) applied to the terminal, with a typed verdict.
//
//   Terminal t;
//   OutboundResult r = applyOutbound(record, t);
//   if (!r.reply.empty()) send(r.reply);            // read commands, query replies
//   if (r.restoreKeyboard) unlock();
//   if (r.verdict != Verdict::Ok) negativeResponseIfAsked();
//
// Deliberate choices: a write stops at the first bad address or truncated order, and what
// it wrote before that point stays on the screen (as x3270 does); MF on a position that is
// not an attribute skips its pairs and does not move; an unknown byte below 40 is stored as
// a character (it shows as blank).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tn3270/terminal.h"

namespace tn3270 {

enum class Verdict : uint8_t {
  Ok,
  BadCommand,  // unknown command or structured field, or a malformed one
  BadAddress,  // an address past the end of the buffer
  Truncated,   // the record ends inside an order
};

struct OutboundResult {
  Verdict verdict = Verdict::Ok;
  std::string problem;  // what was wrong, for the trace
  bool screenChanged = false;
  bool restoreKeyboard = false;  // WCC restore or EAU: unlock the keyboard
  bool alarm = false;
  bool queryReplied = false;   // reply holds Query Replies (the keyboard stays locked)
  std::vector<uint8_t> reply;  // an inbound record to send at once (no TN3270E header)
  // File-transfer (D0) structured fields, whole (from their length bytes), in record order,
  // for the session's file-transfer driver.
  std::vector<std::vector<uint8_t>> fileTransferFields;
};

class OutboundTrace;

// With a trace, each command, order and structured field is told to it as it is applied, so
// the trace says what the write did and where it stopped.
OutboundResult applyOutbound(std::span<const uint8_t> record, Terminal& terminal,
                             OutboundTrace* trace = nullptr);

}  // namespace tn3270
