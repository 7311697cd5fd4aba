#include "term/drawn_screen.h"

#include <optional>

#include "tn3270/dbcs_layout.h"

namespace term {

namespace {

constexpr uint8_t kEbcdicDup = 0x1C;
constexpr uint8_t kEbcdicFieldMark = 0x1E;

// The look of a field's positions, before the characters' own attributes.
struct FieldLook {
  bool hidden = false;
  bool protectedField = false;
  bool intensified = false;
  tn3270::ExtendedAttributes ext;
};

Look lookOf(const FieldLook& field, const tn3270::ExtendedAttributes& own, bool colour) {
  Look look;
  look.bold = field.intensified;
  if (colour) {
    look.foreground = baseColour(field.protectedField, field.intensified);
    // The character's own colour wins over the field's; a value no 3279 knows is passed over.
    for (uint8_t value : {field.ext.foreground, own.foreground}) {
      if (std::optional<Colour> c = extendedColour(value)) look.foreground = *c;
    }
    for (uint8_t value : {field.ext.background, own.background}) {
      if (std::optional<Colour> c = extendedColour(value)) look.background = *c;
    }
  }
  uint8_t highlight = own.highlight != 0 ? own.highlight : field.ext.highlight;
  Look highlighted = look;
  if (applyHighlight(highlight, highlighted)) look = highlighted;
  return look;
}

// On a double-byte page: a character drawn two cells wide from its left half, its right half
// kNoGlyph; SO and SI blanks. A character whose left half ends a row is drawn as two blanks,
// a terminal having no room for it there.
void drawDoubleByte(const tn3270::Screen& screen, const tn3270::CodePage& page,
                    const std::vector<tn3270::CellShape>& shapes, uint16_t a, bool hidden,
                    DrawnScreen& image) {
  DrawnCell& out = image.cells[a];
  switch (shapes[a]) {
    case tn3270::CellShape::Single:
      return;
    case tn3270::CellShape::ShiftOut:
    case tn3270::CellShape::ShiftIn:
      out.glyph = U' ';
      return;
    case tn3270::CellShape::Right:
      if (a % screen.cols() != 0) out.glyph = kNoGlyph;
      return;
    case tn3270::CellShape::Left:
      break;
  }
  if (hidden || a % screen.cols() == screen.cols() - 1) {
    out.glyph = U' ';
    if (!hidden) image.cells[screen.next(a)].glyph = U' ';
    return;
  }
  std::u32string chars = tn3270::shownAt(screen, page, shapes, a);
  bool blank = chars.empty() || chars == U"  ";
  out.glyph = blank ? U'\u3000' : chars[0];
}

}  // namespace

char32_t glyphOf(uint8_t ebcdic, const tn3270::CodePage& page) {
  if (ebcdic == kEbcdicDup) return U'*';
  if (ebcdic == kEbcdicFieldMark) return U';';
  return page.character(page.local(ebcdic)).value_or(U' ');
}

DrawnScreen drawScreen(const tn3270::Screen& screen, const tn3270::CodePage& page, bool colour) {
  DrawnScreen image;
  image.rows = screen.rows();
  image.cols = screen.cols();
  image.cells.resize(screen.size());
  image.cursorRow = static_cast<uint16_t>(screen.cursor() / screen.cols());
  image.cursorCol = static_cast<uint16_t>(screen.cursor() % screen.cols());

  // The field in force at address 0 is the last one of the buffer (fields wrap).
  FieldLook field;
  std::optional<uint16_t> governing = screen.attributeFor(0);
  auto take = [&](const tn3270::Cell& attribute) {
    field.hidden = (attribute.value & tn3270::ds::kAttrDisplayMask) == tn3270::ds::kAttrNonDisplay;
    field.intensified =
        (attribute.value & tn3270::ds::kAttrDisplayMask) == tn3270::ds::kAttrIntensified;
    field.protectedField = (attribute.value & tn3270::ds::kAttrProtected) != 0;
    field.ext = attribute.ext;
  };
  if (governing) take(screen.cell(*governing));

  std::vector<tn3270::CellShape> shapes;
  if (page.doubleByte) shapes = tn3270::dbcsLayout(screen);
  for (uint16_t a = 0; a < screen.size(); ++a) {
    const tn3270::Cell& cell = screen.cell(a);
    DrawnCell& out = image.cells[a];
    if (cell.isAttribute) {
      take(cell);
      continue;  // a blank in the terminal's colours
    }
    out.look = lookOf(field, cell.ext, colour);
    out.glyph = field.hidden || cell.value == 0 ? U' ' : glyphOf(cell.value, page);
    if (!shapes.empty()) drawDoubleByte(screen, page, shapes, a, field.hidden, image);
  }
  // The cursor on a right half shows on the character's left half.
  if (!shapes.empty() && shapes[screen.cursor()] == tn3270::CellShape::Right &&
      image.cursorCol > 0) {
    --image.cursorCol;
  }
  return image;
}

}  // namespace term
