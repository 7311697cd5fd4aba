#include "tn3270/dbcs_layout.h"

#include "tn3270/dbcs_set.h"

namespace tn3270 {

std::vector<CellShape> dbcsLayout(const Screen& s) {
  std::vector<CellShape> shapes(s.size(), CellShape::Single);
  // Walk from the first attribute, so that each field is read from its start.
  uint16_t start = 0;
  for (uint16_t a = 0; a < s.size(); ++a) {
    if (s.cell(a).isAttribute) {
      start = a;
      break;
    }
  }
  bool fieldDouble = false;  // the field's character set is the double-byte one
  bool shifted = false;      // inside SO ... SI
  std::optional<uint16_t> left;
  uint16_t a = start;
  for (size_t n = 0; n < s.size(); ++n, a = s.next(a)) {
    const Cell& c = s.cell(a);
    if (c.isAttribute) {
      left.reset();  // an unpaired half stays Single
      fieldDouble = c.ext.charset == ds::kCharsetDoubleByte;
      shifted = false;
      continue;
    }
    if (left) {
      shapes[*left] = CellShape::Left;
      shapes[a] = CellShape::Right;
      left.reset();
      continue;
    }
    if (shifted) {
      if (c.value == ds::kShiftIn) {
        shapes[a] = CellShape::ShiftIn;
        shifted = false;
      } else {
        left = a;
      }
    } else if (c.value == ds::kShiftOut && !fieldDouble) {
      shapes[a] = CellShape::ShiftOut;
      shifted = true;
    } else if (fieldDouble || c.ext.charset == ds::kCharsetDoubleByte) {
      left = a;
    }
  }
  return shapes;
}

uint16_t doubleByteAt(const Screen& s, uint16_t left) {
  return static_cast<uint16_t>(s.cell(left).value << 8 | s.cell(s.next(left)).value);
}

std::u32string shownAt(const Screen& s, const CodePage& page, const std::vector<CellShape>& shapes,
                       uint16_t address) {
  const Cell& c = s.cell(address);
  switch (shapes[address]) {
    case CellShape::Right:
      return {};
    case CellShape::ShiftOut:
    case CellShape::ShiftIn:
      return U" ";
    case CellShape::Left: {
      uint16_t code = doubleByteAt(s, address);
      if (code == 0) return U"  ";
      const DoubleByteSet* set = page.doubleByteSet();
      return set != nullptr ? set->characters(code) : std::u32string{};
    }
    case CellShape::Single:
      break;
  }
  if (c.isAttribute || c.value == 0) return U" ";
  std::optional<char32_t> ch = page.character(page.local(c.value));
  return ch ? std::u32string(1, *ch) : U" ";
}

}  // namespace tn3270
