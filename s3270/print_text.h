// The screen as PrintText writes it: plain text, a line per row with every position (nulls,
// attributes and non-display characters as blanks), or an HTML page that draws it in its
// colours. No I/O.
//
//   std::string page = s3270::screenHtml(shot);  // "<html>\n<head>\n ..."
#pragma once

#include <string>

#include "tn3270/snapshot.h"

namespace s3270 {

// Rows of the screen's full width, each ending in a newline; characters in UTF-8.
std::string screenText(const tn3270::Snapshot& shot);

// The screen in a <pre> of spans, one for each run of positions drawn alike: colour (the
// field's or the character's, else the 3279's default for the field: green, red, blue, white),
// background, bold (intensified), underline (underscore); reverse video swaps the colours, and
// the cursor's position is black on red.
std::string screenHtml(const tn3270::Snapshot& shot);

}  // namespace s3270
