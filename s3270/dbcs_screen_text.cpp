#include "s3270/dbcs_screen_text.h"

#include "platform/utf8.h"
#include "tn3270/dbcs_layout.h"

namespace s3270 {
std::vector<std::string> doubleByteScreenText(const tn3270::Snapshot& shot) {
  const tn3270::Screen& screen = shot.screen;
  std::vector<tn3270::CellShape> shapes = tn3270::dbcsLayout(screen);
  std::vector<std::string> text(screen.size());
  for (uint16_t a = 0; a < screen.size(); ++a) {
    std::u32string shown = tn3270::shownAt(screen, *shot.codePage, shapes, a);
    // A double byte the page lacks still takes its two columns.
    if (shown.empty() && shapes[a] == tn3270::CellShape::Left) shown = U"  ";
    for (char32_t c : shown) platform::appendUtf8(text[a], c);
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
