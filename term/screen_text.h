// The screen as plain text, one line a row (UTF-8, trailing blanks dropped), as the key that
// writes the screen to a file puts it there. Hidden fields stay blank.
#pragma once

#include <string>

#include "term/drawn_screen.h"

namespace term {

std::string screenText(const DrawnScreen& image);

// Appends a character in UTF-8 (a screen's glyphs are all of the Basic Multilingual Plane; a
// name typed may have any); nothing for a value past U+10FFFF.
void appendUtf8(std::string& out, char32_t glyph);

}  // namespace term
