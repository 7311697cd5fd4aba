#pragma once
// 3270 buffer addresses: the two bytes after SBA, RA, EUA and the inbound cursor address.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tn3270 {

enum class AddressMode : uint8_t {
  Coded12,   // 12-bit, each 6-bit half as a graphic code byte
  Binary14,  // 14-bit binary, top two bits of the first byte 00
  Binary16,  // all 16 bits binary, only where the terminal reported it
};

// The graphic code byte for a 6-bit value (also turns field attributes into graphics).
uint8_t sixBitCode(uint8_t value);

// Decodes a 12- or 14-bit address as the first byte's top two bits say.
uint16_t decodeAddress(uint8_t first, uint8_t second);
uint16_t decodeAddress16(uint8_t first, uint8_t second);

// Encodes an address; Coded12 takes addresses below 4096, Binary14 below 16384.
std::array<uint8_t, 2> encodeAddress(uint16_t address, AddressMode mode);

// The form a terminal uses inbound: 12-bit coded up to 4096 cells, 14-bit beyond.
AddressMode inboundAddressMode(size_t cells);

}  // namespace tn3270
