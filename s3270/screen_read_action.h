// The actions that read the screen: Ascii, Ascii1, AsciiField, Ebcdic, Ebcdic1, EbcdicField
// and ReadBuffer, on the session's screen or (for Snap) on a saved one.
#pragma once

#include "s3270/actions.h"
#include "s3270/screen_text.h"
#include "tn3270/snapshot.h"

namespace s3270 {

// Ascii and Ebcdic count rows and columns from origin 0, Ascii1 and Ebcdic1 from 1.
void readScreen(const tn3270::Snapshot& shot, const Action& a, int origin, ScreenCoding coding,
                Reply& reply);
// The text of the field under the cursor.
void readField(const tn3270::Snapshot& shot, const Action& a, ScreenCoding coding, Reply& reply);
// ReadBuffer(Ascii|Ebcdic|Unicode|Field...).
void readBuffer(const tn3270::Snapshot& shot, const Action& a, Reply& reply);

// The same on the emulator's screen (a blank 24 by 80 before the first connection); each marks
// the screen as read for Wait(Output).
void screenReadAction(Emulator& em, const Action& a, int origin, ScreenCoding coding, Reply& reply);
void fieldReadAction(Emulator& em, const Action& a, ScreenCoding coding, Reply& reply);
void readBufferAction(Emulator& em, const Action& a, Reply& reply);

}  // namespace s3270
