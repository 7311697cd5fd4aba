#include "s3270/dbcs_screen_text.h"

#include "tn3270/dbcs_layout.h"

namespace s3270 {
namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::vector<std::string> doubleByteScreenText(const tn3270::Snapshot& shot) {
  const tn3270::Screen& screen = shot.screen;
  std::vector<tn3270::CellShape> shapes = tn3270::dbcsLayout(screen);
  std::vector<std::string> text(screen.size());
  for (uint16_t a = 0; a < screen.size(); ++a) {
    std::u32string shown = tn3270::shownAt(screen, *shot.codePage, shapes, a);
    // A double byte the page lacks still takes its two columns.
    if (shown.empty() && shapes[a] == tn3270::CellShape::Left) shown = U"  ";
    for (char32_t c : shown) appendUtf8(text[a], c);
  }
  for (const tn3270::Field& field : screen.fields()) {
    if (!field.isNonDisplay()) continue;
    for (uint16_t i = 0, a = field.firstData(screen.size()); i < field.length; ++i) {
      text[a] = " ";
      a = screen.next(a);
    }
  }
  return text;
}

}  // namespace s3270
