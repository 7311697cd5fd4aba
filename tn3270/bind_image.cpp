#include "tn3270/bind_image.h"

namespace tn3270 {

std::optional<BindSizes> bindSizes(std::span<const uint8_t> bind, uint16_t modelRows,
                                   uint16_t modelCols) {
  constexpr size_t kLuType = 14, kDefault = 20, kAlternate = 22, kCode = 24;
  if (bind.size() <= kCode || bind[kLuType] != 0x02) return std::nullopt;
  BindSizes s{24, 80, 24, 80};
  switch (bind[kCode]) {
    case 0x00:
    case 0x02:
      break;
    case 0x03:
      s.alternateRows = modelRows;
      s.alternateCols = modelCols;
      break;
    case 0x7E:
      s.defaultRows = s.alternateRows = bind[kDefault];
      s.defaultCols = s.alternateCols = bind[kDefault + 1];
      break;
    case 0x7F:
      s.defaultRows = bind[kDefault];
      s.defaultCols = bind[kDefault + 1];
      s.alternateRows = bind[kAlternate];
      s.alternateCols = bind[kAlternate + 1];
      break;
    default:
      return std::nullopt;
  }
  auto fits = [&](uint16_t rows, uint16_t cols) {
    return rows > 0 && cols > 0 && rows * cols <= modelRows * modelCols && cols <= modelCols;
  };
  if (!fits(s.defaultRows, s.defaultCols) || !fits(s.alternateRows, s.alternateCols))
    return std::nullopt;
  return s;
}

}  // namespace tn3270
