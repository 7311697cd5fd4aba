/*
 * Turns cells into local text through a 256-entry table, so rendering needs one lookup per
 * position instead of a code page call.
 */
#include "tn3270/screen_image.h"

#include <algorithm>

namespace tn3270 {

TextTable textTable(const CodePage& page) {
  TextTable table;
  for (unsigned code = 0; code < 256; ++code) {
    uint8_t local = page.local(static_cast<uint8_t>(code));
    bool control = local < 0x20 || (local >= 0x7F && local < 0xA0);
    table[code] = code == 0 || control ? ' ' : static_cast<char>(local);
  }
  return table;
}

void renderText(const Screen& screen, const TextTable& table, ScreenImage& image) {
  const Cell* cells = screen.cells().data();
  // Stays within the 3564 bytes of text; bytes past a smaller screen's end keep old content.
  const size_t n = std::min<size_t>(screen.size(), ScreenImage::kMaxPositions);
  for (size_t i = 0; i < n; ++i) image.text[i] = cells[i].isAttribute ? ' ' : table[cells[i].value];
  image.header.rows = screen.rows();
  image.header.cols = screen.cols();
  image.header.cursor = screen.cursor();
}

}  // namespace tn3270
