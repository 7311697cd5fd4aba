/*
 * Reads the screen sizes out of a BIND and writes a BIND that carries them. Both directions index
 * the image by the same offsets, so the layout has to change for both at once.
 */
#include "tn3270/bind_image.h"

namespace tn3270 {

using namespace bind;

std::optional<BindSizes> bindSizes(std::span<const uint8_t> image, uint16_t modelRows,
                                   uint16_t modelCols) {
  // The size code lies after the size bytes, so this one length check covers each index read
  // below.
  if (image.size() <= kSizeCode || image[kLuType] != kLuType2) return std::nullopt;
  BindSizes s{24, 80, 24, 80};
  switch (image[kSizeCode]) {
    case 0x00:
    case kSize24x80:
      break;
    case kSizeModelAlternate:
      s.alternateRows = modelRows;
      s.alternateCols = modelCols;
      break;
    case kSizeDefaultOnly:
      s.defaultRows = s.alternateRows = image[kDefaultSize];
      s.defaultCols = s.alternateCols = image[kDefaultSize + 1];
      break;
    case kSizeAsGiven:
      s.defaultRows = image[kDefaultSize];
      s.defaultCols = image[kDefaultSize + 1];
      s.alternateRows = image[kAlternateSize];
      s.alternateCols = image[kAlternateSize + 1];
      break;
    default:
      return std::nullopt;
  }
  auto fits = [&](uint16_t rows, uint16_t cols) {
    // Columns are checked apart from the cell count: on a 43x80 model (3440 cells), 24x132 has
    // only 3168 cells but is still refused, as 132 exceeds 80.
    return rows > 0 && cols > 0 && rows * cols <= modelRows * modelCols && cols <= modelCols;
  };
  if (!fits(s.defaultRows, s.defaultCols) || !fits(s.alternateRows, s.alternateCols))
    return std::nullopt;
  return s;
}

std::vector<uint8_t> encodeBind(const BindSizes& sizes, uint8_t sizeCode,
                                std::span<const uint8_t> pluName) {
  // The session parameters up to the LU type; RU sizes (bytes 10 and 11): 1024 in, 3840 out.
  std::vector<uint8_t> image{0x31, 0x01, 0x03, 0x03, 0xB1, 0x90, 0x30,     0x80,
                             0x00, 0x00, 0x87, 0xF8, 0x00, 0x00, kLuType2, 0x80};
  // Padding to exactly kPluName bytes makes the length byte pushed below land at index 27.
  image.resize(kPluName, 0x00);
  image[kDefaultSize] = static_cast<uint8_t>(sizes.defaultRows);
  image[kDefaultSize + 1] = static_cast<uint8_t>(sizes.defaultCols);
  image[kAlternateSize] = static_cast<uint8_t>(sizes.alternateRows);
  image[kAlternateSize + 1] = static_cast<uint8_t>(sizes.alternateCols);
  image[kSizeCode] = sizeCode;
  image.push_back(static_cast<uint8_t>(pluName.size()));
  image.insert(image.end(), pluName.begin(), pluName.end());
  return image;
}

}  // namespace tn3270
