#include "tn3270/dbcs_keyboard.h"

#include <vector>

#include "tn3270/dbcs_layout.h"

namespace tn3270 {
namespace {

constexpr uint8_t kEbcdicBlank = 0x40;

// How many positions of the field holding `at` lie from `at` to the field's end.
size_t roomFrom(const Screen& s, uint16_t at) {
  std::optional<Field> f = s.fieldAt(at);
  if (!f) return s.size() - at;
  size_t end = f->start + f->length;  // may pass the buffer's end: the field wraps
  size_t from = at < f->start ? at + s.size() : at;
  return end - from + 1;
}

uint16_t fieldLast(const Screen& s, uint16_t at) {
  std::optional<Field> f = s.fieldAt(at);
  if (!f) return static_cast<uint16_t>(s.size() - 1);
  return static_cast<uint16_t>((f->start + f->length) % s.size());
}

uint16_t step(const Screen& s, uint16_t a, size_t n) {
  return static_cast<uint16_t>((a + n) % s.size());
}

// Opens `n` positions at `from` by moving the rest of the field right over its nulls; false,
// with nothing changed, when the field has fewer nulls than that.
bool openPositions(Screen& s, uint16_t from, size_t n) {
  uint16_t last = fieldLast(s, from);
  size_t nulls = 0;
  for (uint16_t a = from;; a = s.next(a)) {
    if (s.cell(a).value == 0) ++nulls;
    if (a == last) break;
  }
  if (nulls < n) return false;
  for (size_t k = 0; k < n; ++k) {
    uint16_t hole = from;
    while (s.cell(hole).value != 0) hole = s.next(hole);
    for (uint16_t b = hole; b != from; b = s.previous(b)) s.cell(b) = s.cell(s.previous(b));
    s.cell(from).setChar(0);
    s.cell(from).ext = {};
  }
  return true;
}

void put(Screen& s, uint16_t at, uint8_t value) {
  Cell& c = s.cell(at);
  c.setChar(value);
  c.ext = {};
  s.setModified(at, true);
}

void putDoubleByte(Screen& s, uint16_t at, uint16_t code) {
  put(s, at, static_cast<uint8_t>(code >> 8));
  put(s, s.next(at), static_cast<uint8_t>(code));
}

}  // namespace

std::optional<OperatorError> typeDoubleByteAt(Screen& s, uint16_t code, bool insert) {
  std::vector<CellShape> shapes = dbcsLayout(s);
  uint16_t at = s.cursor();
  if (shapes[at] == CellShape::Right) at = s.previous(at);
  if (!s.isInputPosition(at)) return OperatorError::ProtectedPosition;
  // Right after an SI the character joins the run before it.
  if (shapes[at] == CellShape::Single && shapes[s.previous(at)] == CellShape::ShiftIn &&
      s.isInputPosition(s.previous(at))) {
    at = s.previous(at);
  }
  switch (shapes[at]) {
    case CellShape::ShiftOut:
    case CellShape::Right:
      return OperatorError::ProtectedPosition;
    case CellShape::Left:
      if (insert && !openPositions(s, at, 2)) return OperatorError::Overflow;
      putDoubleByte(s, at, code);
      s.setCursor(step(s, at, 2));
      return std::nullopt;
    case CellShape::ShiftIn:
      if (roomFrom(s, at) < 3) return OperatorError::Overflow;
      if (insert) {
        if (!openPositions(s, at, 2)) return OperatorError::Overflow;
      } else {
        put(s, step(s, at, 2), ds::kShiftIn);
      }
      putDoubleByte(s, at, code);
      s.setCursor(step(s, at, 2));
      return std::nullopt;
    case CellShape::Single:
      break;
  }
  // A new run: SO, the character, SI, on positions that hold single-byte characters only, in
  // a field whose input control lets the terminal create SO and SI.
  std::optional<Field> field = s.fieldAt(at);
  if (!field || field->ext.inputControl != 0x01) return OperatorError::ProtectedPosition;
  if (roomFrom(s, at) < 4) return OperatorError::Overflow;
  if (insert) {
    if (!openPositions(s, at, 4)) return OperatorError::Overflow;
  } else {
    for (size_t k = 0; k < 4; ++k) {
      if (shapes[step(s, at, k)] != CellShape::Single) return OperatorError::ProtectedPosition;
    }
  }
  put(s, at, ds::kShiftOut);
  putDoubleByte(s, s.next(at), code);
  put(s, step(s, at, 3), ds::kShiftIn);
  s.setCursor(step(s, at, 3));
  return std::nullopt;
}

std::optional<OperatorError> makeWayForSingleByte(Screen& s, bool insert,
                                                  std::optional<uint16_t>& cursorAfter) {
  std::vector<CellShape> shapes = dbcsLayout(s);
  uint16_t at = s.cursor();
  if (shapes[at] == CellShape::Right) at = s.previous(at);
  s.setCursor(at);
  // Reopens the run after a single-byte character that took the place of `first`'s
  // predecessor: the next double-byte character gives way to a blank and an SO.
  auto reopenAt = [&](uint16_t first) {
    if (shapes[first] != CellShape::Left) return;
    put(s, first, kEbcdicBlank);
    put(s, s.next(first), ds::kShiftOut);
  };
  switch (shapes[at]) {
    case CellShape::Single:
    case CellShape::Right:
      return std::nullopt;
    case CellShape::ShiftIn:
      s.setCursor(s.next(at));  // the character goes after the run
      return std::nullopt;
    case CellShape::ShiftOut:
      if (!insert) reopenAt(s.next(at));
      return std::nullopt;
    case CellShape::Left:
      if (insert) {
        // Only before the run's first character, where it goes in front of the SO.
        if (shapes[s.previous(at)] != CellShape::ShiftOut) return OperatorError::ProtectedPosition;
        s.setCursor(s.previous(at));
        cursorAfter = s.next(at);  // on the character, which moved one to the right
        return std::nullopt;
      }
      put(s, at, ds::kShiftIn);
      reopenAt(step(s, at, 2));
      s.setCursor(s.next(at));
      return std::nullopt;
  }
  return std::nullopt;
}

DbcsDelete deleteDoubleByteAt(Screen& s, uint16_t at) {
  std::vector<CellShape> shapes = dbcsLayout(s);
  switch (shapes[at]) {
    case CellShape::Single:
      return DbcsDelete::NotDoubleByte;
    case CellShape::ShiftOut:
    case CellShape::ShiftIn:
      return DbcsDelete::Refused;
    case CellShape::Right:
      at = s.previous(at);
      break;
    case CellShape::Left:
      break;
  }
  uint16_t last = fieldLast(s, at);
  for (size_t k = 0; k < 2; ++k) {
    for (uint16_t a = at; a != last; a = s.next(a)) s.cell(a) = s.cell(s.next(a));
    s.cell(last).setChar(0);
    s.cell(last).ext = {};
  }
  s.setModified(at, true);
  return DbcsDelete::Deleted;
}

void moveByCharacter(Screen& s, int direction) {
  std::vector<CellShape> shapes = dbcsLayout(s);
  uint16_t at = s.cursor();
  if (direction > 0) {
    at = shapes[at] == CellShape::Left ? step(s, at, 2) : s.next(at);
  } else {
    // From a right half as from its left half: to the start of the character before it.
    if (shapes[at] == CellShape::Right) at = s.previous(at);
    at = s.previous(at);
    if (shapes[at] == CellShape::Right) at = s.previous(at);
  }
  s.setCursor(at);
}

}  // namespace tn3270
