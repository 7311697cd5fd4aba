// The SSCP-LU session's screen (TN3270E SSCP-LU-DATA, before the application's BIND, e.g. the
// USS logon messages): plain text from the host, and the operator's reply typed after it.
//
//   SscpLuScreen sscp;
//   OutboundResult r = sscp.write(data, terminal);       // text at the cursor, keyboard restored
//   SscpLuKey k = sscp.press(Key::Enter, terminal, oia);  // k.send: the typed reply, bare
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tn3270/keys.h"
#include "tn3270/oia.h"
#include "tn3270/outbound.h"
#include "tn3270/terminal.h"

namespace tn3270 {

// What an AID key does on the SSCP-LU screen. The lock it leaves is the operator's own.
struct SscpLuKey {
  InputStatus status = InputStatus::Ok;
  std::vector<uint8_t> send;  // SSCP-LU data for the host (Enter only)
  bool sent = false;
  Lock lock = Lock::None;  // the keyboard afterwards (unchanged unless sent or refused)
  OperatorError error = OperatorError::None;
};

class SscpLuScreen {
 public:
  // Host text written from the cursor: NL (15) goes to the next line's start, SBA and IC as
  // in a write. The cursor ends after the text, which is where the operator's reply starts.
  OutboundResult write(std::span<const uint8_t> data, Terminal& terminal);
  // Only Enter talks to the host (the typed text, bare); Clear clears the screen locally;
  // the other AID keys have no function here.
  SscpLuKey press(Key key, Terminal& terminal, const Oia& oia);

 private:
  uint16_t inputStart_ = 0;  // where the operator's reply to the host's text begins
};

}  // namespace tn3270
