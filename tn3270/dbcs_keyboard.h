// Typing and editing on a screen with double-byte characters, as s3270 does it on a DBCS
// page: a double-byte character is typed into a shift-out run (replacing the one there, or
// extending the run at its SI) or, in a field whose input control lets the terminal create SO
// and SI, into a new SO ... SI run where four positions are free;
// the cursor keys, Delete and insert mode move whole characters; a key on a character's right
// half acts on its left half; SO and SI themselves cannot be deleted or typed over by a
// double-byte character. A single-byte character typed over a double-byte one ends the run
// there, and the run goes on after it with a blank and a fresh SO.
//
//   std::optional<OperatorError> e = typeDoubleByteAt(screen, 0x4562, insertMode);
#pragma once

#include <cstdint>
#include <optional>

#include "tn3270/oia.h"
#include "tn3270/screen.h"

namespace tn3270 {

// Types the double byte `code` at the cursor and moves the cursor past it.
std::optional<OperatorError> typeDoubleByteAt(Screen& screen, uint16_t code, bool insert);

// Where a single-byte character typed at the cursor goes, and what must change first for it:
// the cursor moves off a right half or an SI, and in replace mode the double-byte character
// or SO under it gives way. Nothing to do outside shift-out runs. An operator error when the
// character cannot go there. Inserted in front of a run from its first character, the
// cursor ends on that character again: cursorAfter says where.
std::optional<OperatorError> makeWayForSingleByte(Screen& screen, bool insert,
                                                  std::optional<uint16_t>& cursorAfter);

// Deletes the character at the cursor: both halves of a double-byte one. SO and SI refuse.
// Nothing when the position holds a single-byte character (the caller deletes it).
enum class DbcsDelete : uint8_t { NotDoubleByte, Deleted, Refused };
DbcsDelete deleteDoubleByteAt(Screen& screen, uint16_t at);

// The cursor one character left or right: over both halves of a double-byte character.
void moveByCharacter(Screen& screen, int direction);

}  // namespace tn3270
