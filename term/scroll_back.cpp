#include "term/scroll_back.h"

#include <algorithm>

namespace term {

namespace {

bool blankRow(const DrawnScreen& image, uint16_t row) {
  for (uint16_t col = 0; col < image.cols; ++col) {
    if (image.at(row, col).glyph != U' ') return false;
  }
  return true;
}

// The host wrote over something the screen showed: another size, or a character that was not
// a blank changed.
bool overwritten(const DrawnScreen& before, const DrawnScreen& after) {
  if (before.rows != after.rows || before.cols != after.cols) return true;
  for (size_t i = 0; i < before.cells.size(); ++i) {
    if (before.cells[i].glyph != U' ' && before.cells[i].glyph != after.cells[i].glyph) return true;
  }
  return false;
}

size_t stepRows(uint16_t rows) {
  return std::max<size_t>(1, rows / 2);
}

}  // namespace

void ScrollBack::save(const DrawnScreen& image) {
  uint16_t used = image.rows;
  while (used > 0 && blankRow(image, static_cast<uint16_t>(used - 1))) --used;
  for (uint16_t row = 0; row < used; ++row) {
    auto first = image.cells.begin() + row * image.cols;
    saved_.emplace_back(first, first + image.cols);
  }
  while (saved_.size() > kMaxRows) saved_.pop_front();
}

void ScrollBack::shown(const DrawnScreen& image, bool hostWrote) {
  if (hostWrote && last_ && overwritten(*last_, image)) save(*last_);
  last_ = image;
}

void ScrollBack::clearing() {
  if (last_) save(*last_);
  last_.reset();
}

size_t ScrollBack::offset(uint16_t rows) const {
  return std::min(saved_.size(), steps_ * stepRows(rows));
}

bool ScrollBack::back(uint16_t rows) {
  if (offset(rows) >= saved_.size()) return false;
  ++steps_;
  return true;
}

bool ScrollBack::forward() {
  if (steps_ == 0) return false;
  --steps_;
  return true;
}

DrawnScreen ScrollBack::view(const DrawnScreen& live) const {
  const size_t back = offset(live.rows);
  if (back == 0) return live;
  DrawnScreen shown = live;
  // Rows of the saved ones and the live screen as one column: the window ends `back` rows
  // above the live screen's last row.
  const size_t total = saved_.size() + live.rows;
  const size_t top = total - live.rows - back;
  for (uint16_t row = 0; row < live.rows; ++row) {
    const size_t at = top + row;
    for (uint16_t col = 0; col < live.cols; ++col) {
      DrawnCell cell;
      if (at < saved_.size()) {
        if (col < saved_[at].size()) cell = saved_[at][col];
      } else {
        cell = live.at(static_cast<uint16_t>(at - saved_.size()), col);
      }
      shown.cells[row * live.cols + col] = cell;
    }
  }
  const size_t cursorAt = saved_.size() + live.cursorRow;
  shown.cursorShown = cursorAt >= top && cursorAt < top + live.rows;
  if (shown.cursorShown) shown.cursorRow = static_cast<uint16_t>(cursorAt - top);
  return shown;
}

}  // namespace term
