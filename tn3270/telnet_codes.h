// Telnet command bytes and the option numbers TN3270 uses.
#pragma once

#include <cstdint>

namespace tn3270::telnet {

// Introduces every command. A data byte of this value travels doubled, and the parser turns the
// pair back into one byte.
inline constexpr uint8_t kIac = 0xFF;
// The four verbs from here to kWill are each followed by one option byte, which the parser waits
// for in State::Verb.
inline constexpr uint8_t kDont = 0xFE;
inline constexpr uint8_t kDo = 0xFD;
inline constexpr uint8_t kWont = 0xFC;
inline constexpr uint8_t kWill = 0xFB;
inline constexpr uint8_t kSb = 0xFA;
inline constexpr uint8_t kGa = 0xF9;
inline constexpr uint8_t kEl = 0xF8;
inline constexpr uint8_t kEc = 0xF7;
inline constexpr uint8_t kAyt = 0xF6;
inline constexpr uint8_t kAo = 0xF5;
inline constexpr uint8_t kIp = 0xF4;
inline constexpr uint8_t kBreak = 0xF3;
inline constexpr uint8_t kDm = 0xF2;
inline constexpr uint8_t kNop = 0xF1;
inline constexpr uint8_t kSe = 0xF0;
// Completes a record in record mode; in stream mode the parser hands out the text collected so far
// instead.
inline constexpr uint8_t kEor = 0xEF;

inline constexpr uint8_t kOptBinary = 0x00;
inline constexpr uint8_t kOptEcho = 0x01;
inline constexpr uint8_t kOptSga = 0x03;
inline constexpr uint8_t kOptTimingMark = 0x06;
inline constexpr uint8_t kOptTerminalType = 0x18;
inline constexpr uint8_t kOptEor = 0x19;
inline constexpr uint8_t kOptTn3270e = 0x28;
inline constexpr uint8_t kOptStartTls = 0x2E;
inline constexpr uint8_t kStartTlsFollows = 0x01;  // START_TLS sub-command FOLLOWS

// TERMINAL-TYPE sub-commands.
inline constexpr uint8_t kTtypeIs = 0x00;
inline constexpr uint8_t kTtypeSend = 0x01;

}  // namespace tn3270::telnet
