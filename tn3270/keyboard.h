// The operator's keyboard on the terminal: typing with the field rules (protection, numeric
// fields, insert mode, autoskip), the editing and cursor keys, and the AID keys, which give
// the inbound record to send. Pure: it changes the terminal and the OIA and says what to send.
//
//   KeyOutcome k = pressKey(terminal, oia, Key::Enter);
//   if (!k.inbound.empty()) sendRecord(k.inbound);   // the keyboard is now TerminalWait
//
// Choices: a numeric field takes 0-9 . , - (and DUP), or anything when the terminal's
// numericLock is off; insert mode needs a null at or after
// the cursor in the field, or a blank in its last position; Clear also returns the screen
// to its default size; an AID key ends insert mode.
#pragma once

#include <cstdint>
#include <vector>

#include "tn3270/keys.h"
#include "tn3270/oia.h"
#include "tn3270/terminal.h"

namespace tn3270 {

enum class Signal : uint8_t { None, Attn, SysReq };

struct KeyOutcome {
  InputStatus status = InputStatus::Ok;
  std::vector<uint8_t> inbound;  // an AID record to send (no TN3270E header)
  Signal signal = Signal::None;  // an out-of-band key for the session to send
};

// Types one local code page character at the cursor.
KeyOutcome typeChar(Terminal& terminal, Oia& oia, uint8_t localChar);
// Types one double-byte character (its host code) at the cursor, on a DBCS page
// (dbcs_keyboard.h has the rules).
KeyOutcome typeDoubleByte(Terminal& terminal, Oia& oia, uint16_t code);
KeyOutcome pressKey(Terminal& terminal, Oia& oia, Key key);

}  // namespace tn3270
