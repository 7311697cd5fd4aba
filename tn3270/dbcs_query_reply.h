// The query reply bodies of a terminal on a double-byte page: the DBCS-Asia reply and the
// Character Sets reply with the double-byte set, in the shape s3270 sends them.
#pragma once

#include <cstdint>
#include <vector>

#include "tn3270/codepage.h"
#include "tn3270/dbcs_set.h"

namespace tn3270 {

// DBCS-Asia: SO and SI are understood, input control 01.
std::vector<uint8_t> dbcsAsiaBody();

// Character Sets with descriptors of 11 bytes (cell sizes and a subsection range each): the
// page's single-byte set, the alternate (APL) set for GE, and the double-byte set as
// character set F8, two cells wide.
std::vector<uint8_t> dbcsCharacterSetsBody(const CodePage& page, const DoubleByteSet& set);

}  // namespace tn3270
