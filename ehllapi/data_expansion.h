// Expansion of an EHLLAPI data string: the \s, \l and \c number escapes and the "$INP$" token.
//
//   char out[kExpansionCapacity];
//   DataExpansion e = expandDataString("\\s4142\\", "", out);   // out = 42 41, e.length = 2
//
// Escapes (lower-case letters only): a backslash, s, l or c, a hexadecimal number, then
// anything up to and including the next backslash give the number's low 16 bits (2 bytes),
// 32 bits (4 bytes) or low 8 bits (1 byte), least significant byte first. Without a closing
// backslash the backslash is an ordinary character. "$INP$" stands for the protected
// parameter and is not scanned again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ehllapi {

inline constexpr std::size_t kExpansionCapacity = 255;

struct DataExpansion {
  bool tooLong;          // the expanded bytes would not fit: nothing usable in out
  std::uint16_t length;  // bytes produced, zero bytes included
};

DataExpansion expandDataString(std::string_view data, std::string_view protectedParameter,
                               char (&out)[kExpansionCapacity]);

// A number read as a base-16 conversion to a signed 32-bit value reads it: leading white
// space, an optional sign, an optional 0x, hexadecimal digits; no digits give 0, and values
// beyond the 32-bit range stay at its ends.
std::uint32_t readHexNumber(std::string_view text);

}  // namespace ehllapi
