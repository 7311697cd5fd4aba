// The screen as plain text, one line a row (UTF-8, trailing blanks dropped), as the key that
// writes the screen to a file puts it there. Hidden fields stay blank.
#pragma once

#include <string>

#include "term/drawn_screen.h"

namespace term {

std::string screenText(const DrawnScreen& image);

}  // namespace term
