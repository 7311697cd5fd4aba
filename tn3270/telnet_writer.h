// The send side of Telnet: IAC doubling, negotiation and subnegotiation frames, and records
// ended by IAC EOR. Each function appends to a byte vector so a whole record (header, data,
// IAC EOR) goes out in one write.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tn3270::telnet {

// Appends data with every FF byte doubled.
void appendEscaped(std::vector<uint8_t>& out, std::span<const uint8_t> data);
// IAC verb option.
void appendNegotiation(std::vector<uint8_t>& out, uint8_t verb, uint8_t option);
// IAC SB option data IAC SE, data escaped.
void appendSubnegotiation(std::vector<uint8_t>& out, uint8_t option, std::span<const uint8_t> data);
// data escaped, then IAC EOR.
void appendRecord(std::vector<uint8_t>& out, std::span<const uint8_t> data);
// IAC command (NOP, IP, AO, BREAK ...).
void appendCommand(std::vector<uint8_t>& out, uint8_t command);

}  // namespace tn3270::telnet
