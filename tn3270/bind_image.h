// The screen sizes an SNA BIND (TN3270E BIND-IMAGE) sets for an LU type 2 session: bytes 20
// and 21 default rows and columns, 22 and 23 alternate, byte 24 says which apply.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tn3270 {

struct BindSizes {
  uint16_t defaultRows, defaultCols;
  uint16_t alternateRows, alternateCols;
};

// The sizes the BIND asks for, given the model's own (its alternate is the largest screen it
// has). Nothing when the BIND names no usable size (too short, another LU type, or a size
// larger than the model's screen): the model's sizes then stay.
//   code 00/02: 24x80 only; 03: 24x80, alternate the model's; 7E: bytes 20/21 only;
//   7F: default 20/21, alternate 22/23.
std::optional<BindSizes> bindSizes(std::span<const uint8_t> bind, uint16_t modelRows,
                                   uint16_t modelCols);

}  // namespace tn3270
