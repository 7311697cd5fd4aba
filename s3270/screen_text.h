// The screen as the Ascii and Ebcdic actions show it. Ascii: characters in the local code
// page, attribute positions, nulls and the characters of non-display fields as blanks.
// Ebcdic: each position's host code in two hex digits, separated by blanks, attribute
// positions and nulls as 00, non-display characters as they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tn3270/snapshot.h"

namespace s3270 {

enum class ScreenCoding { Ascii, Ebcdic };

// length positions from (row, col), one line per screen row touched (one empty line for
// length 0); nothing when the span leaves the screen.
std::optional<std::vector<std::string>> screenSpan(const tn3270::Snapshot& shot, int row, int col,
                                                   int length,
                                                   ScreenCoding coding = ScreenCoding::Ascii);
// A rectangle of rows x cols from (row, col); nothing when it leaves the screen.
std::optional<std::vector<std::string>> screenRegion(const tn3270::Snapshot& shot, int row, int col,
                                                     int rows, int cols,
                                                     ScreenCoding coding = ScreenCoding::Ascii);

}  // namespace s3270
