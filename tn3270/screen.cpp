/*
 * Keeps the buffer as one row-major array and finds fields by scanning it for attribute cells, so
 * there is no separate field list to keep in step with writes. The searches step with next and
 * previous, which wrap, so a field may run past the last position into address 0. Addresses index
 * the array unchecked and must be below size().
 */
#include "tn3270/screen.h"

namespace tn3270 {

Screen::Screen(uint16_t rows, uint16_t cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows) * cols) {}

void Screen::clear(uint16_t rows, uint16_t cols) {
  rows_ = rows;
  cols_ = cols;
  cells_.assign(static_cast<size_t>(rows) * cols, Cell{});
  cursor_ = 0;
}

bool Screen::isFormatted() const {
  for (const Cell& c : cells_) {
    if (c.isAttribute) return true;
  }
  return false;
}

std::optional<uint16_t> Screen::attributeFor(uint16_t address) const {
  uint16_t a = address;
  // The count ends the search after one full lap, which is how an unformatted screen yields no
  // address.
  for (size_t n = 0; n < cells_.size(); ++n) {
    if (cells_[a].isAttribute) return a;
    a = previous(a);
  }
  return std::nullopt;
}

Field Screen::makeField(uint16_t start, uint16_t end) const {
  // `end` is the address of the next attribute (== start when it is the only one).
  Field f;
  f.start = start;
  f.attribute = cells_[start].value;
  f.ext = cells_[start].ext;
  // Adding size() keeps a wrapped field's distance positive: on 1920 cells, start 1900 and end 10
  // give 30, so length 29.
  size_t distance = (static_cast<size_t>(end) + size() - start) % size();
  // A lone attribute is its own end; its field is the rest of the buffer, 1919 positions out of
  // 1920.
  if (distance == 0) distance = size();
  f.length = static_cast<uint16_t>(distance - 1);
  return f;
}

std::optional<Field> Screen::fieldAt(uint16_t address) const {
  std::optional<uint16_t> start = attributeFor(address);
  if (!start) return std::nullopt;
  uint16_t a = next(*start);
  while (a != *start && !cells_[a].isAttribute) a = next(a);
  return makeField(*start, a);
}

std::vector<Field> Screen::fields() const {
  std::vector<uint16_t> starts;
  for (uint16_t a = 0; a < size(); ++a) {
    if (cells_[a].isAttribute) starts.push_back(a);
  }
  std::vector<Field> out;
  out.reserve(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    out.push_back(makeField(starts[i], starts[(i + 1) % starts.size()]));
  }
  return out;
}

bool Screen::isInputPosition(uint16_t address) const {
  if (cells_[address].isAttribute) return false;
  std::optional<uint16_t> a = attributeFor(address);
  return !a || (cells_[*a].value & ds::kAttrProtected) == 0;
}

std::vector<bool> Screen::inputMap() const {
  std::vector<bool> map(cells_.size(), false);
  // The last attribute in the buffer also governs the positions before the first one, so its
  // protection decides the state at address 0.
  std::optional<uint16_t> first = attributeFor(static_cast<uint16_t>(size() - 1));
  bool open = !first || (cells_[*first].value & ds::kAttrProtected) == 0;
  for (size_t a = 0; a < cells_.size(); ++a) {
    if (cells_[a].isAttribute) {
      open = (cells_[a].value & ds::kAttrProtected) == 0;
    } else {
      map[a] = open;
    }
  }
  return map;
}

void Screen::eraseUnprotected() {
  if (!isFormatted()) {
    clear(rows_, cols_);
    return;
  }
  // Taking the map first avoids a backward search per cell; it stays valid because the loop
  // changes no protection bit and no attribute position.
  std::vector<bool> input = inputMap();
  for (uint16_t a = 0; a < size(); ++a) {
    Cell& c = cells_[a];
    if (c.isAttribute) {
      if (!(c.value & ds::kAttrProtected))
        c.value = static_cast<uint8_t>(c.value & ~ds::kAttrModified);
    } else if (input[a]) {
      c.setChar(0);
      c.ext = {};
    }
  }
}

void Screen::setModified(uint16_t address, bool on) {
  std::optional<uint16_t> a = attributeFor(address);
  if (!a) return;
  uint8_t& v = cells_[*a].value;
  v = static_cast<uint8_t>(on ? (v | ds::kAttrModified) : (v & ~ds::kAttrModified));
}

std::string Screen::rowText(uint16_t row, const CodePage& page) const {
  std::string out;
  out.reserve(cols_);
  for (uint16_t c = 0; c < cols_; ++c) {
    const Cell& cell = cells_[static_cast<size_t>(row) * cols_ + c];
    bool blank = cell.isAttribute || cell.value == 0;
    out.push_back(static_cast<char>(blank ? ' ' : page.local(cell.value)));
  }
  return out;
}

}  // namespace tn3270
