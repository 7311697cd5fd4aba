// Snap: saves the screen and the status line (Save, or Wait for host output first) and reads
// them back later with Status, Rows, Cols, Ascii, Ascii1, Ebcdic, Ebcdic1 and ReadBuffer.
#pragma once

#include "s3270/actions.h"

namespace s3270 {

void snapAction(Emulator& em, const Action& a, Reply& reply);

}  // namespace s3270
