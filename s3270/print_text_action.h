// PrintText: the screen as text or HTML, into a file (appended to, or replaced) or as data
// lines.
#pragma once

#include "s3270/actions.h"

namespace s3270 {

void printTextAction(Emulator& em, const Action& a, Reply& reply);

}  // namespace s3270
