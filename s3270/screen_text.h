// The screen as the Ascii action shows it: characters in the local code page, attribute
// positions, nulls and the characters of non-display fields as blanks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tn3270/snapshot.h"

namespace s3270 {

// length positions from (row, col), one line per screen row touched (one empty line for
// length 0); nothing when the span leaves the screen.
std::optional<std::vector<std::string>> screenSpan(const tn3270::Snapshot& shot, int row, int col,
                                                   int length);
// A rectangle of rows x cols from (row, col); nothing when it leaves the screen.
std::optional<std::vector<std::string>> screenRegion(const tn3270::Snapshot& shot, int row, int col,
                                                     int rows, int cols);

}  // namespace s3270
