// The operator information area as state: connection, keyboard lock and its reason, insert
// mode; and the result every input call gives.
#pragma once

#include <cstdint>
#include <string>

namespace tn3270 {

// Where the connection stands.
enum class ConnectionState : uint8_t {
  Disconnected,    // closed, refused or lost (Oia::disconnectReason says why)
  Negotiating,     // connected, Telnet negotiation not finished
  Nvt,             // the host talks plain Telnet (NVT) text, not 3270
  Tn3270,          // classic TN3270: BINARY, EOR and a 3270 terminal type agreed
  Tn3270eUnbound,  // TN3270E agreed, BIND-IMAGE agreed but no BIND yet (or after UNBIND)
  Tn3270eSscpLu,   // TN3270E, the SSCP-LU session owns the screen (SSCP-LU-DATA)
  Tn3270eLuLu,     // TN3270E, the LU-LU session owns the screen (bound, or BIND-IMAGE not used)
};

// Why the keyboard refuses input. The first two are "busy" (the host has the keyboard), the
// last two are "inhibited" (an operator must press Reset).
enum class Lock : uint8_t {
  None,
  TerminalWait,   // X-clock: an AID key was sent; the host has not restored the keyboard yet
  SystemWait,     // X-system: locked by the host or the system (at connect, after a query
                  // reply, until a write with the keyboard-restore bit)
  OperatorError,  // Oia::error says which; Reset clears it
  NotConnected,   // no host connection
};

enum class OperatorError : uint8_t {
  None,
  ProtectedPosition,  // typed into a protected field or onto a field attribute ("wrong place")
  NumericOnly,        // a non-numeric character in a numeric field
  Overflow,           // insert mode and no room left in the field ("too much entered")
  MinusFunction,      // the key is not available now (e.g. Attn before a BIND)
};

// The operator information area, as state.
struct Oia {
  ConnectionState connection = ConnectionState::Disconnected;
  Lock lock = Lock::NotConnected;
  OperatorError error = OperatorError::None;
  bool insertMode = false;
  std::string luName;            // the LU the host assigned (TN3270E), or the one asked for
  std::string deviceType;        // the terminal type agreed, e.g. "IBM-3278-2-E"
  bool tls = false;              // the connection is encrypted
  bool tlsAbandoned = false;     // not encrypted although the host offered START_TLS: it went
                                 // on in the clear without it (Negotiator::tlsAbandoned)
  std::string disconnectReason;  // why the connection ended; empty while connected
  std::string firstBytes;        // the first bytes the host sent (at most 64), for a connect
                                 // that never reaches TN3270: what came back instead

  bool isBusy() const { return lock == Lock::TerminalWait || lock == Lock::SystemWait; }
  bool isInhibited() const { return lock == Lock::OperatorError; }
  bool operator==(const Oia&) const = default;
};

// The result of an input call.
enum class InputStatus : uint8_t {
  Ok,
  NotConnected,
  Busy,             // the keyboard is locked for the host (X-clock / X-system); nothing done
  Inhibited,        // refused by the keyboard rules, or an operator error stands; see Oia
  InvalidPosition,  // an address outside the presentation space
  Truncated,        // written up to the end of the presentation space or field, rest dropped
  Unformatted,      // a field operation on a screen without fields
};

}  // namespace tn3270
