// The screen as Ascii() shows it on a double-byte page, a UTF-8 string per position: a
// double-byte character on its left half and nothing on its right half, SO and SI as blanks,
// as s3270 shows them; the contents of non-display fields as blanks.
#pragma once

#include <string>
#include <vector>

#include "tn3270/snapshot.h"

namespace s3270 {

std::vector<std::string> doubleByteScreenText(const tn3270::Snapshot& shot);

}  // namespace s3270
