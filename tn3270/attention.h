// What the out-of-band keys send: Attn is IP in TN3270E and BREAK in classic TN3270; SysReq
// is AO in TN3270E (when SYSREQ was agreed) and a test-request read in classic TN3270.
//
//   Attention a = attention(Signal::Attn, mode, functions, terminal);
//   if (a.status == InputStatus::Ok) send(a.bytes);
#pragma once

#include <cstdint>
#include <vector>

#include "tn3270/keyboard.h"
#include "tn3270/negotiator.h"
#include "tn3270/oia.h"
#include "tn3270/terminal.h"

namespace tn3270 {

// Where the TN3270E session stands, as far as these keys care.
struct AttentionContext {
  NegotiatedMode mode = NegotiatedMode::Negotiating;
  bool awaitingBind = false;  // BIND-IMAGE agreed and no BIND yet: Attn has no function
  bool sysreqAgreed = false;
};

struct Attention {
  // Ok; Inhibited when the key has no function now (an operator error, minus function); Busy
  // when no 3270 mode is agreed yet.
  InputStatus status = InputStatus::Ok;
  std::vector<uint8_t> bytes;  // ready for the socket
  const char* trace = "";      // what was sent, in words
  bool waitForHost = false;    // a test-request read was sent: the host has the keyboard
};

Attention attention(Signal signal, const AttentionContext& context, const Terminal& terminal);

}  // namespace tn3270
