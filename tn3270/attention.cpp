/*
 * Builds the bytes for the Attn and SysReq keys from the agreed mode and the session's state. A
 * refusal carries only a status, with no bytes; otherwise the caller gets bytes to send, words for
 * the trace and whether to wait for the host.
 */
#include "tn3270/attention.h"

#include "tn3270/inbound.h"
#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"

namespace tn3270 {

namespace {

Attention refused(InputStatus status) {
  Attention a;
  a.status = status;
  return a;
}

}  // namespace

Attention attention(Signal signal, const AttentionContext& c, const Terminal& t) {
  Attention a;
  if (c.mode == NegotiatedMode::Negotiating || signal == Signal::None)
    return refused(InputStatus::Busy);
  bool tn3270e = c.mode == NegotiatedMode::Tn3270e;
  if (signal == Signal::Attn) {
    if (tn3270e && c.awaitingBind) return refused(InputStatus::Inhibited);
    telnet::appendCommand(a.bytes, tn3270e ? telnet::kIp : telnet::kBreak);
    a.trace = tn3270e ? "IP (Attn)" : "BREAK (Attn)";
    return a;
  }
  if (tn3270e) {
    if (!c.sysreqAgreed) return refused(InputStatus::Inhibited);
    telnet::appendCommand(a.bytes, telnet::kAo);
    a.trace = "AO (SysReq)";
    return a;
  }
  // Classic TN3270: a test-request read, the header then the modified fields.
  std::vector<uint8_t> fields = readModified(t, ds::kAidNone, true);
  std::vector<uint8_t> record{0x01, 0x6C, 0x61, 0x02};
  // The test-request header replaces the first three bytes of the read, the AID and cursor
  // address, so readModified must return at least three.
  record.insert(record.end(), fields.begin() + 3, fields.end());
  telnet::appendRecord(a.bytes, record);
  a.trace = "test request read (SysReq)";
  a.waitForHost = true;
  return a;
}

}  // namespace tn3270
