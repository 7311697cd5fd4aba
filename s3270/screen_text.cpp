#include "s3270/screen_text.h"

namespace s3270 {

namespace {

// Every position's character, blanked as Ascii shows it.
std::string visibleText(const tn3270::Snapshot& shot) {
  const tn3270::Screen& screen = shot.screen;
  std::string text(screen.size(), ' ');
  for (uint16_t a = 0; a < screen.size(); ++a) {
    const tn3270::Cell& cell = screen.cell(a);
    if (!cell.isAttribute && cell.value != 0)
      text[a] = static_cast<char>(shot.codePage->local(cell.value));
  }
  for (const tn3270::Field& field : screen.fields()) {
    if (!field.isNonDisplay()) continue;
    for (uint16_t i = 0, a = field.firstData(screen.size()); i < field.length; ++i) {
      text[a] = ' ';
      a = screen.next(a);
    }
  }
  return text;
}

}  // namespace

std::optional<std::vector<std::string>> screenSpan(const tn3270::Snapshot& shot, int row, int col,
                                                   int length) {
  int rows = shot.screen.rows(), cols = shot.screen.cols();
  // In 64 bits: a length near the largest int must not wrap past the check.
  if (row < 0 || row >= rows || col < 0 || col >= cols || length < 0 ||
      int64_t{row} * cols + col + length > int64_t{rows} * cols)
    return std::nullopt;
  std::string text = visibleText(shot);
  std::vector<std::string> lines(1);
  for (int i = 0, a = row * cols + col; i < length; ++i, ++a) {
    if (i > 0 && a % cols == 0) lines.emplace_back();
    lines.back().push_back(text[static_cast<size_t>(a)]);
  }
  return lines;
}

std::optional<std::vector<std::string>> screenRegion(const tn3270::Snapshot& shot, int row, int col,
                                                     int rows, int cols) {
  int allRows = shot.screen.rows(), allCols = shot.screen.cols();
  if (row < 0 || col < 0 || rows < 0 || cols < 0 || int64_t{row} + rows > allRows ||
      int64_t{col} + cols > allCols)
    return std::nullopt;
  std::string text = visibleText(shot);
  std::vector<std::string> lines;
  for (int r = row; r < row + rows; ++r)
    lines.push_back(text.substr(static_cast<size_t>(r * allCols + col), static_cast<size_t>(cols)));
  return lines;
}

}  // namespace s3270
