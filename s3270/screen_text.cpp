#include "s3270/screen_text.h"

#include <algorithm>
#include <cstdio>

#include "s3270/dbcs_screen_text.h"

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

// Appends the positions [from, to) of one row as the coding shows them; on a double-byte
// page Ascii's text is UTF-8, a string a position.
void appendPositions(const tn3270::Snapshot& shot, const std::string& text,
                     const std::vector<std::string>& doubleByteText, ScreenCoding coding, int from,
                     int to, std::string& line) {
  for (int a = from; a < to; ++a) {
    if (coding == ScreenCoding::Ascii && !doubleByteText.empty()) {
      line += doubleByteText[static_cast<size_t>(a)];
      continue;
    }
    if (coding == ScreenCoding::Ascii) {
      line.push_back(text[static_cast<size_t>(a)]);
      continue;
    }
    const tn3270::Cell& cell = shot.screen.cell(static_cast<uint16_t>(a));
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", cell.isAttribute ? 0 : cell.value);
    if (!line.empty()) line.push_back(' ');
    line += hex;
  }
}

}  // namespace

std::optional<std::vector<std::string>> screenSpan(const tn3270::Snapshot& shot, int row, int col,
                                                   int length, ScreenCoding coding) {
  int rows = shot.screen.rows(), cols = shot.screen.cols();
  // In 64 bits: a length near the largest int must not wrap past the check.
  if (row < 0 || row >= rows || col < 0 || col >= cols || length < 0 ||
      int64_t{row} * cols + col + length > int64_t{rows} * cols)
    return std::nullopt;
  std::string text = coding == ScreenCoding::Ascii ? visibleText(shot) : std::string();
  std::vector<std::string> doubleBytes = coding == ScreenCoding::Ascii && shot.codePage->doubleByte
                                             ? doubleByteScreenText(shot)
                                             : std::vector<std::string>();
  std::vector<std::string> lines(1);
  int at = row * cols + col, end = at + length;
  while (at < end) {
    int rowEnd = std::min(end, (at / cols + 1) * cols);
    appendPositions(shot, text, doubleBytes, coding, at, rowEnd, lines.back());
    at = rowEnd;
    if (at < end) lines.emplace_back();
  }
  return lines;
}

std::optional<std::vector<std::string>> screenRegion(const tn3270::Snapshot& shot, int row, int col,
                                                     int rows, int cols, ScreenCoding coding) {
  int allRows = shot.screen.rows(), allCols = shot.screen.cols();
  if (row < 0 || col < 0 || rows < 0 || cols < 0 || int64_t{row} + rows > allRows ||
      int64_t{col} + cols > allCols)
    return std::nullopt;
  std::string text = coding == ScreenCoding::Ascii ? visibleText(shot) : std::string();
  std::vector<std::string> doubleBytes = coding == ScreenCoding::Ascii && shot.codePage->doubleByte
                                             ? doubleByteScreenText(shot)
                                             : std::vector<std::string>();
  std::vector<std::string> lines;
  for (int r = row; r < row + rows; ++r) {
    lines.emplace_back();
    appendPositions(shot, text, doubleBytes, coding, r * allCols + col, r * allCols + col + cols,
                    lines.back());
  }
  return lines;
}

}  // namespace s3270
