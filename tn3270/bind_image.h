// The SNA BIND of an LU type 2 session (TN3270E BIND-IMAGE) as far as a display reads it: the
// LU type at byte 14, default rows and columns at 20 and 21, alternate at 22 and 23, and at
// 24 the code that says which apply; the primary LU's name follows at 27. The demo host
// writes it and the client reads it with this one layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tn3270 {

namespace bind {
inline constexpr size_t kLuType = 14;
inline constexpr size_t kDefaultSize = 20;    // rows, columns
inline constexpr size_t kAlternateSize = 22;  // rows, columns
inline constexpr size_t kSizeCode = 24;
inline constexpr size_t kPluName = 27;  // length byte, then the name (EBCDIC)
inline constexpr uint8_t kLuType2 = 0x02;
// Screen size codes: 24x80 only (00 or 02); 24x80 with the model's own alternate; the
// default as given only; default and alternate as given.
inline constexpr uint8_t kSize24x80 = 0x02;
inline constexpr uint8_t kSizeModelAlternate = 0x03;
inline constexpr uint8_t kSizeDefaultOnly = 0x7E;
inline constexpr uint8_t kSizeAsGiven = 0x7F;
}  // namespace bind

struct BindSizes {
  uint16_t defaultRows, defaultCols;
  uint16_t alternateRows, alternateCols;
};

// The sizes the BIND asks for, given the model's own (its alternate is the largest screen it
// has). Nothing when the BIND names no usable size (too short, another LU type, or a size
// larger than the model's screen): the model's sizes then stay.
std::optional<BindSizes> bindSizes(std::span<const uint8_t> bind, uint16_t modelRows,
                                   uint16_t modelCols);

// An LU type 2 BIND with these sizes and size code (sizes up to 255), from the primary LU
// `pluName` (EBCDIC, up to 8 bytes).
std::vector<uint8_t> encodeBind(const BindSizes& sizes, uint8_t sizeCode,
                                std::span<const uint8_t> pluName);

}  // namespace tn3270
