#include "term/help_pages.h"

#include <algorithm>

#include "term/text_wrap.h"

namespace term {

namespace {

constexpr size_t kGap = 3;            // blanks between two columns of entries
constexpr size_t kKeysGap = 2;        // between an entry's keys and its meaning
constexpr size_t kLeastMeaning = 12;  // a meaning narrower than this starts under its keys

// One entry's lines, `width` wide: the keys, the meaning beside them (wrapped under itself).
std::vector<std::string> entryLines(const HelpEntry& e, size_t keysWidth, size_t width) {
  std::vector<std::string> lines;
  const size_t indent = std::min(keysWidth + kKeysGap, width);
  if (width - indent >= kLeastMeaning || width - indent >= columns(e.meaning)) {
    const size_t keyColumns = columns(e.keys);
    std::string first = e.keys;
    std::vector<std::string> meaning = wrapWords(e.meaning, width - indent);
    if (keyColumns + kKeysGap > indent) {
      // Keys wider than the others: the meaning starts on the next line.
      for (const std::string& part : wrapWords(e.keys, width)) lines.push_back(part);
    } else if (!meaning.empty()) {
      lines.push_back(fitColumns(first, indent) + meaning.front());
      meaning.erase(meaning.begin());
    } else {
      lines.push_back(first);
    }
    for (const std::string& part : meaning) lines.push_back(std::string(indent, ' ') + part);
  } else {
    // Too narrow to set the meaning beside the keys: one under the other, indented.
    for (const std::string& part : wrapWords(e.keys, width)) lines.push_back(part);
    const size_t under = width > kKeysGap + 1 ? kKeysGap : 0;
    for (const std::string& part : wrapWords(e.meaning, width - under))
      lines.push_back(std::string(under, ' ') + part);
  }
  for (std::string& line : lines) line = fitColumns(line, width);
  return lines;
}

std::string footer(size_t page, size_t pages) {
  if (pages <= 1) return "Any key returns to the screen.";
  return "Page " + std::to_string(page + 1) + " of " + std::to_string(pages) +
         ": PgDn or Space for the next, PgUp for the one before, any other key returns to the "
         "screen.";
}

using Column = std::vector<std::string>;
using Page = std::vector<Column>;

// The entries in pages of `perRow` columns of `height` lines; an entry is split between two
// columns only when it is taller than a column.
std::vector<Page> pagesOf(const std::vector<HelpEntry>& entries, size_t keysWidth,
                          size_t columnWidth, size_t perRow, size_t height) {
  std::vector<Page> pages;
  Page page;
  Column column;
  auto endColumn = [&] {
    page.push_back(column);
    column.clear();
    if (page.size() == perRow) {
      pages.push_back(page);
      page.clear();
    }
  };
  for (const HelpEntry& e : entries) {
    const Column block = entryLines(e, keysWidth, columnWidth);
    if (!column.empty() && column.size() + block.size() > height) endColumn();
    for (const std::string& line : block) {
      if (column.size() == height) endColumn();
      column.push_back(line);
    }
  }
  if (!column.empty()) page.push_back(column);
  if (!page.empty() || pages.empty()) pages.push_back(page);
  return pages;
}

}  // namespace

HelpPages helpPages(const std::vector<HelpEntry>& entries, const std::string& title, uint16_t rows,
                    uint16_t cols) {
  const size_t width = std::max<size_t>(cols, 1);
  size_t keysWidth = 0, meaningWidth = 0;
  for (const HelpEntry& e : entries) {
    keysWidth = std::max(keysWidth, columns(e.keys));
    meaningWidth = std::max(meaningWidth, columns(e.meaning));
  }
  const std::vector<std::string> titleLines = wrapWords(title, width);
  const size_t widest = keysWidth + kKeysGap + meaningWidth;
  const size_t narrowest = keysWidth + kKeysGap + kLeastMeaning;
  const size_t most = std::max<size_t>(1, (width + kGap) / (std::min(widest, narrowest) + kGap));
  // The fewest pages; of layouts with as few, the one with the widest columns. A column is
  // never wider than its widest entry, nor narrower than keys and a short meaning.
  auto layout = [&](size_t footerLines, size_t* height, size_t* columnWidth) {
    const size_t used = titleLines.size() + footerLines;
    *height = rows > used ? rows - used : 1;
    std::vector<Page> best;
    for (size_t perRow = 1; perRow <= most; ++perRow) {
      const size_t w = perRow == 1 ? width : std::min(widest, (width + kGap) / perRow - kGap);
      std::vector<Page> pages = pagesOf(entries, keysWidth, w, perRow, *height);
      if (best.empty() || pages.size() < best.size()) {
        best = pages;
        *columnWidth = w;
      }
    }
    return best;
  };
  // One page if the entries fit with the short footer; else room is counted with the longest
  // footer, that of a page of many.
  size_t height = 0, bestWidth = width;
  std::vector<Page> best = layout(wrapWords(footer(0, 1), width).size(), &height, &bestWidth);
  if (best.size() > 1) best = layout(wrapWords(footer(98, 99), width).size(), &height, &bestWidth);

  HelpPages result;
  for (size_t p = 0; p < best.size(); ++p) {
    std::vector<std::string> lines;
    for (const std::string& t : titleLines) lines.push_back(fitColumns(t, width));
    for (size_t row = 0; row < height; ++row) {
      std::string line;
      for (size_t c = 0; c < best[p].size(); ++c) {
        const Column& column = best[p][c];
        if (c > 0) line += std::string(kGap, ' ');
        line += row < column.size() ? column[row] : std::string(bestWidth, ' ');
      }
      lines.push_back(fitColumns(line, width));
    }
    for (const std::string& f : wrapWords(footer(p, best.size()), width))
      lines.push_back(fitColumns(f, width));
    result.pages.push_back(lines);
  }
  return result;
}

}  // namespace term
