// What the copy and search functions see of a presentation space: one byte per position in
// the session's local code page, shaped by the session parameters (attributes, nulls,
// non-display fields, extended attribute bytes). On a double-byte page a double-byte
// character gives the two bytes of the page's PC encoding on its two positions (two blanks
// where that encoding lacks it), and SO and SI are blanks, or 0E and 0F with SO.
//
//   CopyRules rules = copyRules(parms);
//   std::size_t n = copyPositions(screen, *page, 0, screen.size(), rules, out, capacity);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ehllapi/session_parms.h"
#include "tn3270/screen.h"

namespace ehllapi {

struct CopyRules {
  AttributeMode attributes = AttributeMode::Blank;
  bool blankNulls = true;
  bool display = true;
  bool eab = false;           // each position is followed by its extended attribute byte
  bool translateEab = false;  // as a PC colour byte rather than the 3270 form
  bool shiftBytes = false;    // SO: a double-byte page's SO and SI as 0E and 0F, not blanks

  std::size_t bytesPerPosition() const { return eab ? 2 : 1; }
  // True when a copy shows exactly the session's screen image.
  bool showsImage() const {
    return attributes == AttributeMode::Blank && blankNulls && display && !eab && !shiftBytes;
  }
};

CopyRules copyRules(const SessionParms& parms);

// The rules of searches: what a copy with the default rules gives, with the non-display
// choice of the parameters.
CopyRules searchRules(const SessionParms& parms);

// The attribute byte of QUERY_FIELD_ATTR and of ATTRB copies: the field attribute bits with
// the top two bits set.
constexpr std::uint8_t attributeByte(std::uint8_t attribute) {
  return static_cast<std::uint8_t>(0xC0 | attribute);
}

// The extended attribute byte of one position: the character's own highlighting and colour,
// else its field's.
std::uint8_t eabByte(const tn3270::ExtendedAttributes& own, const tn3270::ExtendedAttributes& field,
                     std::uint8_t fieldAttribute, bool translate);

// Copies `count` positions from `address` (not past the end of the buffer) into out, writing
// at most maxBytes bytes; returns the bytes written.
std::size_t copyPositions(const tn3270::Screen& screen, const tn3270::CodePage& page,
                          std::uint16_t address, std::uint16_t count, const CopyRules& rules,
                          char* out, std::size_t maxBytes);

// The whole buffer as searches see it, one byte per position.
std::string searchText(const tn3270::Screen& screen, const tn3270::CodePage& page,
                       const CopyRules& rules);

}  // namespace ehllapi
