// The data strings whose layout differs between the two calling conventions of hllapi: the
// standard one (16-bit words, the layouts every function here builds) and the enhanced one
// (32-bit words, a PSID followed by three reserved bytes, binary words on even offsets). One
// row per function: each field's offset in both layouts. The enhanced entry point turns the
// caller's enhanced string into the standard one, runs the function on it and turns the
// answer back; the standard entry points and the interpreter never look at this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ehllapi {

// How a binary word that is wider in the enhanced layout reads: an unsigned one widens with
// zero upper bytes, a signed one with copies of its sign; either comes back to the standard
// width as the nearest value that fits.
enum class Word : std::uint8_t { Unsigned, Signed };

struct LayoutField {
  std::uint8_t standard;  // offset in the standard layout
  std::uint8_t enhanced;  // offset in the enhanced layout
  std::uint8_t size;      // in the standard layout
  // A binary word the enhanced layout makes wider (a 16-bit word there 32 bits): its size
  // there; 0 when the field has the same size in both.
  std::uint8_t enhancedSize = 0;
  Word word = Word::Unsigned;
};

// What the length word of a function with a layout of its own holds.
enum class LengthWord : std::uint8_t {
  // The size of the data string: one entry, and bytes past the standard size (a longer
  // buffer's extras) follow the enhanced size in the same order.
  Size,
  // The size of the data string, one entry per session as many as it has room for; the
  // function puts the count of sessions in it.
  Sessions,
  // A number of the function's own (a queue size, a row): the data string is one entry.
  Number,
};

// A function whose data string takes a shape of its own for each request option has one row
// per shape, told apart by the option byte at its offset in the enhanced string.
struct OptionByte {
  std::uint8_t enhanced;  // the byte's offset in the enhanced layout
  std::uint8_t value;
};

struct Layout {
  std::uint16_t function;
  std::uint8_t standardSize;
  std::uint8_t enhancedSize;
  LengthWord length;
  std::span<const LayoutField> fields;
  std::optional<OptionByte> option = std::nullopt;  // none: the function's only shape
};

// The row of a function whose enhanced layout differs, for the enhanced string of capacity
// bytes the caller gives; null when there is none, or none for its option byte (the function
// then sees the string as it came and refuses the option).
const Layout* findLayout(std::uint16_t function, const char* enhanced, std::size_t capacity);

// How many bytes of the data string the standard form of enhancedLength has: whole entries
// for a per-session layout; for one entry given by size, 0 (a length the function refuses)
// when it is shorter than the enhanced size; the standard size where the length word is a
// number.
std::uint16_t standardLength(const Layout& layout, std::size_t enhancedLength);

// How many bytes of the caller's data string the enhanced form of a call has, given the
// length word and the data buffer's capacity.
std::size_t enhancedLength(const Layout& layout, std::size_t lengthWord, std::size_t capacity);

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
