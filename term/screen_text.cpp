#include "term/screen_text.h"

namespace term {

void appendUtf8(std::string& out, char32_t glyph) {
  auto byte = [&](uint32_t b) { out += static_cast<char>(b); };
  uint32_t c = glyph;
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

std::string screenText(const DrawnScreen& image) {
  std::string text;
  for (uint16_t row = 0; row < image.rows; ++row) {
    std::string line;
    for (uint16_t col = 0; col < image.cols; ++col) appendUtf8(line, image.at(row, col).glyph);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace term
