#include "term/screen_text.h"

#include "platform/utf8.h"

namespace term {

std::string screenText(const DrawnScreen& image) {
  std::string text;
  for (uint16_t row = 0; row < image.rows; ++row) {
    std::string line;
    for (uint16_t col = 0; col < image.cols; ++col)
      platform::appendUtf8(line, image.at(row, col).glyph);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace term
