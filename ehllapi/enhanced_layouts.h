// The data strings whose layout differs between the two calling conventions of hllapi: the
// standard one (16-bit words, the layouts every function here builds) and the enhanced one
// (32-bit words, a PSID followed by three reserved bytes, binary words on even offsets). One
// row per function: each field's offset in both layouts. The enhanced entry point turns the
// caller's enhanced string into the standard one, runs the function on it and turns the
// answer back; the standard entry points and the interpreter never look at this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ehllapi {

struct LayoutField {
  std::uint8_t standard;  // offset in the standard layout
  std::uint8_t enhanced;  // offset in the enhanced layout
  std::uint8_t size;
};

struct Layout {
  std::uint16_t function;
  std::uint8_t standardSize;
  std::uint8_t enhancedSize;
  // One entry per session, as many as the length word has room for; the function puts the
  // count of sessions in the length word. Else one entry, and bytes past the standard size
  // (a longer buffer's extras) follow the enhanced size in the same order.
  bool perSession;
  std::span<const LayoutField> fields;
};

// The row of a function whose enhanced layout differs, or null.
const Layout* findLayout(std::uint16_t function);

// The standard length word for an enhanced one: whole entries for a per-session layout; for
// one entry, 0 (a length the function refuses) when it is shorter than the enhanced size.
std::uint16_t standardLength(const Layout& layout, std::size_t enhancedLength);

// Copies the fields of enhancedLength bytes of the enhanced string into the standard one,
// which has room for standardLength(layout, enhancedLength) bytes.
void toStandard(const Layout& layout, const char* enhanced, std::size_t enhancedLength,
                char* standard);

// Copies the fields of standardLength bytes of the standard string (entries entries of a
// per-session layout) into the enhanced one, which has room for enhancedCapacity bytes;
// nothing past it is written. Reserved bytes of the enhanced string keep what they held.
void toEnhanced(const Layout& layout, const char* standard, std::size_t standardLength,
                std::size_t entries, char* enhanced, std::size_t enhancedCapacity);

}  // namespace ehllapi
