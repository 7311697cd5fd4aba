#include "ehllapi/ps_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "tn3270/dbcs_layout.h"
#include "tn3270/dbcs_pc_encoding.h"

namespace ehllapi {
namespace {

using tn3270::Cell;
using tn3270::ExtendedAttributes;

// The 3270 form: highlighting in the top two bits, colour in the next three.
std::uint8_t rawEab(std::uint8_t highlight, std::uint8_t colour) {
  std::uint8_t bits = 0;
  switch (highlight) {
    case 0xF1:
      bits = 0x40;
      break;  // blink
    case 0xF2:
      bits = 0x80;
      break;  // reverse
    case 0xF4:
      bits = 0xC0;
      break;  // underscore
    default:
      break;
  }
  // Colour 0xF2 with reverse gives 0x80 | (2 << 3) = 0x90. Codes outside the range leave the
  // colour bits zero.
  if (colour >= 0xF1 && colour <= 0xF7) bits = std::uint8_t(bits | ((colour - 0xF0) << 3));
  return bits;
}

// PC colours: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 white, +8 bright.
std::uint8_t pcColour(std::uint8_t colour, std::uint8_t fieldAttribute) {
  // An explicit colour wins; the field attribute matters only for codes not listed, 0 included.
  switch (colour) {
    case 0xF1:
      return 1;
    case 0xF2:
      return 4;
    case 0xF3:
      return 5;
    case 0xF4:
      return 2;
    case 0xF5:
      return 3;
    case 0xF6:
      return 14;
    case 0xF7:
      return 15;
    default:
      break;
  }
  // The base colours of a 3279 for fields without a colour of their own.
  bool isProtected = (fieldAttribute & tn3270::ds::kAttrProtected) != 0;
  bool intensified =
      (fieldAttribute & tn3270::ds::kAttrDisplayMask) == tn3270::ds::kAttrIntensified;
  // Protected fields are blue, or bright white when intensified; unprotected ones are green, or
  // red when intensified.
  if (isProtected) return intensified ? 15 : 1;
  return intensified ? 4 : 2;
}

// Follows the governing field while addresses are visited in ascending order. It keeps a
// reference, so the screen must outlive it.
struct Walker {
  const tn3270::Screen& screen;
  std::optional<std::uint16_t> field;  // the governing attribute position

  // The starting field may begin before the address, so it is looked up once here; enter then
  // keeps it current.
  Walker(const tn3270::Screen& s, std::uint16_t address)
      : screen(s), field(s.attributeFor(address)) {}

  // Must be called for each position in turn; a skipped attribute would leave the following cells
  // with the previous field's properties.
  void enter(std::uint16_t address) {
    if (screen.cell(address).isAttribute) field = address;
  }
  // Without a governing field the attribute reads as 0, which counts as unprotected and displayed.
  std::uint8_t fieldAttribute() const { return field ? screen.cell(*field).value : 0; }
  const ExtendedAttributes& fieldExt() const {
    // Static because a reference to it is returned.
    static const ExtendedAttributes kNone;
    return field ? screen.cell(*field).ext : kNone;
  }
};

// An attribute cell is settled first, by the attribute mode alone, so hiding and null handling
// apply only to data cells.
std::uint8_t positionByte(const Cell& cell, std::uint8_t fieldAttribute,
                          const tn3270::CodePage& page, const CopyRules& rules) {
  if (cell.isAttribute) {
    switch (rules.attributes) {
      case AttributeMode::Blank:
        return ' ';
      case AttributeMode::Raw:
        return attributeByte(cell.value);
      case AttributeMode::Null:
        return 0;
    }
  }
  bool hidden = (fieldAttribute & tn3270::ds::kAttrDisplayMask) == tn3270::ds::kAttrNonDisplay;
  // Hidden data is treated as a null, so blankNulls also decides whether it comes out as a space
  // or as 0.
  std::uint8_t ebcdic = hidden && !rules.display ? 0 : cell.value;
  if (ebcdic == 0) return rules.blankNulls ? ' ' : 0;
  std::uint8_t local = page.local(ebcdic);
  // Translated bytes 0x00-0x1F and 0x7F-0x9F become spaces unless attributes are copied raw.
  bool control = local < 0x20 || (local >= 0x7F && local < 0xA0);
  if (control && rules.attributes != AttributeMode::Raw) return ' ';
  return local;
}

// On a double-byte page: the bytes of the double-byte characters and of SO and SI over what
// the single-byte rules gave, for the positions [address, address + count) copied to out
// with `stride` bytes a position. Positions of fields hidden from the copy keep their bytes.
void overlayDoubleBytes(const tn3270::Screen& screen, const tn3270::DoubleByteSet& set,
                        std::uint16_t address, std::size_t count, const CopyRules& rules,
                        std::size_t stride, char* out) {
  std::vector<tn3270::CellShape> shapes = tn3270::dbcsLayout(screen);
  Walker walker(screen, address);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t at = std::uint16_t(address + i);
    walker.enter(at);
    bool hidden = !rules.display && (walker.fieldAttribute() & tn3270::ds::kAttrDisplayMask) ==
                                        tn3270::ds::kAttrNonDisplay;
    if (hidden || screen.cell(at).isAttribute) continue;
    char& byte = out[i * stride];
    switch (shapes[at]) {
      case tn3270::CellShape::Single:
        break;
      case tn3270::CellShape::ShiftOut:
        byte = rules.shiftBytes ? char(tn3270::ds::kShiftOut) : ' ';
        break;
      case tn3270::CellShape::ShiftIn:
        byte = rules.shiftBytes ? char(tn3270::ds::kShiftIn) : ' ';
        break;
      case tn3270::CellShape::Left:
      case tn3270::CellShape::Right: {
        bool left = shapes[at] == tn3270::CellShape::Left;
        std::uint16_t start = left ? at : screen.previous(at);
        std::uint16_t code = tn3270::doubleByteAt(screen, start);
        std::optional<std::array<std::uint8_t, 2>> pc = tn3270::pcBytesOf(set, code);
        byte = pc ? char((*pc)[left ? 0 : 1]) : ' ';
        break;
      }
    }
  }
}

}  // namespace

CopyRules copyRules(const SessionParms& parms) {
  CopyRules rules;
  rules.shiftBytes = parms.shiftBytes;
  rules.attributes = parms.attributes;
  rules.blankNulls = parms.blankNulls;
  rules.display = parms.display;
  rules.eab = parms.eab;
  rules.translateEab = parms.translateEab;
  return rules;
}

// Only display is taken from the session; its attribute, null and EAB settings therefore do not
// change what a search sees.
CopyRules searchRules(const SessionParms& parms) {
  CopyRules rules;
  rules.display = parms.display;
  return rules;
}

// Highlight and colour are inherited separately: a cell with its own colour but no highlight still
// takes the field's highlight.
std::uint8_t eabByte(const ExtendedAttributes& own, const ExtendedAttributes& field,
                     std::uint8_t fieldAttribute, bool translate) {
  std::uint8_t highlight = own.highlight != 0 ? own.highlight : field.highlight;
  std::uint8_t colour = own.foreground != 0 ? own.foreground : field.foreground;
  if (!translate) return rawEab(highlight, colour);
  std::uint8_t foreground = pcColour(colour, fieldAttribute);
  std::uint8_t background = 0;
  // Reverse video swaps the halves: green, 2 on black, becomes 0x20 instead of 0x02.
  if (highlight == 0xF2) std::swap(foreground, background);
  return std::uint8_t(background << 4 | foreground);
}

std::size_t copyPositions(const tn3270::Screen& screen, const tn3270::CodePage& page,
                          std::uint16_t address, std::uint16_t count, const CopyRules& rules,
                          char* out, std::size_t maxBytes) {
  Walker walker(screen, address);
  const Cell* cells = screen.cells().data();
  std::size_t written = 0;
  if (!rules.eab) {
    // One table lookup per character: translation, nulls and controls decided up front.
    Cell probe;
    std::array<char, 256> visible;
    for (unsigned code = 0; code < 256; ++code) {
      probe.value = std::uint8_t(code);
      visible[code] = char(positionByte(probe, 0, page, rules));
    }
    const char hiddenByte = char(positionByte(Cell{}, 0, page, rules));
    auto hides = [&](std::uint8_t attribute) {
      return !rules.display &&
             (attribute & tn3270::ds::kAttrDisplayMask) == tn3270::ds::kAttrNonDisplay;
    };
    bool hidden = hides(walker.fieldAttribute());
    std::size_t n = std::min<std::size_t>(count, maxBytes);
    for (std::size_t i = 0; i < n; ++i) {
      const Cell& cell = cells[address + i];
      if (cell.isAttribute) {
        hidden = hides(cell.value);
        out[i] = char(positionByte(cell, 0, page, rules));
      } else {
        out[i] = hidden ? hiddenByte : visible[cell.value];
      }
    }
    if (const tn3270::DoubleByteSet* set = page.doubleByteSet())
      overlayDoubleBytes(screen, *set, address, n, rules, 1, out);
    return n;
  }
  for (std::uint16_t i = 0; i < count && written < maxBytes; ++i) {
    std::uint16_t at = std::uint16_t(address + i);
    walker.enter(at);
    const Cell& cell = cells[at];
    out[written++] = char(positionByte(cell, walker.fieldAttribute(), page, rules));
    if (written < maxBytes) {
      const ExtendedAttributes& own = cell.isAttribute ? ExtendedAttributes{} : cell.ext;
      out[written++] =
          char(eabByte(own, walker.fieldExt(), walker.fieldAttribute(), rules.translateEab));
    }
  }
  if (const tn3270::DoubleByteSet* set = page.doubleByteSet())
    overlayDoubleBytes(screen, *set, address, written / 2, rules, 2, out);
  return written;
}

std::string searchText(const tn3270::Screen& screen, const tn3270::CodePage& page,
                       const CopyRules& rules) {
  // Sized to one byte per position, so an index in the text is a 0-based buffer address.
  std::string text(screen.size(), ' ');
  copyPositions(screen, page, 0, screen.size(), rules, text.data(), text.size());
  return text;
}

}  // namespace ehllapi
