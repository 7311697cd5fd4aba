// The screen buffer as ReadBuffer shows it, one line per screen row: a field attribute as
// SF(c0=XX,...) with its extended attributes, a change of the character attributes as
// SA(...), and every other position as its character's code in hex (00 for a null).
//
//   SF(c0=e8,42=f5) SA(42=f6) 54 41 4c SA(42=00) 20 ...
//
// c0 is the attribute byte (with its two top bits set), 42 the foreground colour, 45 the
// background, 41 the highlighting (f0 normal), 43 the character set; an SF names those that
// are not the default, an SA those that differ from the character before.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tn3270/snapshot.h"

namespace s3270 {

enum class BufferCoding {
  Ascii,    // the character in UTF-8, its bytes in hex: "41", "c3a9"
  Ebcdic,   // the host byte: "c1"
  Unicode,  // the character's code point in four hex digits: "0041"
};

std::vector<std::string> bufferLines(const tn3270::Snapshot& shot, BufferCoding coding);

// The field that holds the cursor: its attribute position and the cursor's (rows and columns
// from 1, offsets from 0), and its contents from the attribute on. Nothing when the screen has
// no fields.
std::optional<std::vector<std::string>> bufferField(const tn3270::Snapshot& shot,
                                                    BufferCoding coding);

}  // namespace s3270
