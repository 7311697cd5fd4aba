// The presentation space as a plain value: the cells of the 3270 buffer with their characters,
// field attributes and extended attributes, and the cursor. The data-stream interpreter and
// the keyboard change it; the EHLLAPI layer reads copies of it.
//
//   Screen s(24, 80);
//   s.cell(0).setAttribute(0x60);          // a protected field starts at row 1 column 1
//   std::optional<Field> f = s.fieldAt(5); // f->start == 0, f->isProtected()
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tn3270/codepage.h"
#include "tn3270/datastream_codes.h"

namespace tn3270 {

// Extended attribute values, as the host sends them (0 means "default").
struct ExtendedAttributes {
  uint8_t highlight =
      0;  // 00 default, F0 normal, F1 blink, F2 reverse, F4 underscore, F8 intensify
  uint8_t foreground = 0;  // 00 default, F1 blue ... FF white
  uint8_t background = 0;
  uint8_t charset = 0;     // 00 default, F1 the alternate (APL) set
  uint8_t validation = 0;  // field validation mask (fields only)
  uint8_t outlining = 0;   // field outlining mask (fields only)
  // Input control (fields only, double-byte pages): 01 lets the operator type double-byte
  // characters where there is no SO ... SI run yet, the terminal putting SO and SI round them.
  uint8_t inputControl = 0;

  bool operator==(const ExtendedAttributes&) const = default;
};

// One buffer position. For a field attribute position `value` is the attribute byte (with its
// top two bits cleared) and `ext` the field's extended attributes; otherwise `value` is the
// EBCDIC character (00 = null) and `ext` the character attributes set by SA.
struct Cell {
  uint8_t value = 0;
  bool isAttribute = false;
  ExtendedAttributes ext;

  void setAttribute(uint8_t attribute) {
    value = attribute & 0x3F;
    isAttribute = true;
  }
  void setChar(uint8_t ebcdic) {
    value = ebcdic;
    isAttribute = false;
  }
  bool operator==(const Cell&) const = default;
};

// A field: its attribute position and the data positions that follow it, up to the next
// attribute (wrapping at the end of the buffer).
struct Field {
  uint16_t start = 0;   // address of the attribute byte
  uint16_t length = 0;  // number of data positions after it (may be 0)
  uint8_t attribute = 0;
  ExtendedAttributes ext;

  uint16_t firstData(uint16_t cells) const { return static_cast<uint16_t>((start + 1) % cells); }
  bool isProtected() const { return (attribute & ds::kAttrProtected) != 0; }
  bool isNumeric() const { return (attribute & ds::kAttrNumeric) != 0; }
  bool isAutoSkip() const { return isProtected() && isNumeric(); }
  bool isNonDisplay() const { return (attribute & ds::kAttrDisplayMask) == ds::kAttrNonDisplay; }
  bool isIntensified() const { return (attribute & ds::kAttrDisplayMask) == ds::kAttrIntensified; }
  bool isModified() const { return (attribute & ds::kAttrModified) != 0; }
  bool operator==(const Field&) const = default;
};

class Screen {
 public:
  Screen() : Screen(24, 80) {}
  Screen(uint16_t rows, uint16_t cols);

  uint16_t rows() const { return rows_; }
  uint16_t cols() const { return cols_; }
  uint16_t size() const { return static_cast<uint16_t>(cells_.size()); }

  Cell& cell(uint16_t address) { return cells_[address]; }
  const Cell& cell(uint16_t address) const { return cells_[address]; }
  const std::vector<Cell>& cells() const { return cells_; }

  uint16_t cursor() const { return cursor_; }
  void setCursor(uint16_t address) { cursor_ = static_cast<uint16_t>(address % size()); }

  // Nulls every position, drops every field and character attribute, and takes the given
  // size; the cursor goes to 0.
  void clear(uint16_t rows, uint16_t cols);

  // A screen with no field attribute at all is "unformatted".
  bool isFormatted() const;

  // The address of the attribute that governs a position, if the screen is formatted. An
  // attribute position governs itself.
  std::optional<uint16_t> attributeFor(uint16_t address) const;
  // The field that holds a position (or whose attribute sits there).
  std::optional<Field> fieldAt(uint16_t address) const;
  // Every field, in buffer order from address 0.
  std::vector<Field> fields() const;

  // True when typing at this position is allowed by the field rules: not an attribute, and
  // unformatted or in an unprotected field.
  bool isInputPosition(uint16_t address) const;
  // isInputPosition for every address at once, in one pass.
  std::vector<bool> inputMap() const;

  // Nulls every input position (and its character attributes) and resets the MDT of every
  // unprotected field; an unformatted screen is cleared whole. The cursor stays where it is,
  // except on an unformatted screen, where it goes to 0.
  void eraseUnprotected();

  // Sets or clears the MDT of the field that holds a position (no effect when unformatted).
  void setModified(uint16_t address, bool on);

  uint16_t next(uint16_t address) const { return static_cast<uint16_t>((address + 1) % size()); }
  uint16_t previous(uint16_t address) const {
    return static_cast<uint16_t>((address + size() - 1) % size());
  }

  // The position's text in the local code page: characters translated, nulls and attributes
  // as blanks. For tests and traces.
  std::string rowText(uint16_t row, const CodePage& page) const;

  bool operator==(const Screen&) const = default;

 private:
  Field makeField(uint16_t start, uint16_t end) const;

  uint16_t rows_;
  uint16_t cols_;
  std::vector<Cell> cells_;
  uint16_t cursor_ = 0;
};

}  // namespace tn3270
