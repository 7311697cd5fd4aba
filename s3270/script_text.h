// The text of action lines and answers in UTF-8, for scripts that speak it (-utf8, or a
// UTF-8 locale): the session types and shows the code page's local characters, one byte each.
// No I/O.
#pragma once

#include <string>
#include <string_view>

#include "tn3270/codepage.h"

namespace s3270 {

// A UTF-8 line in local characters. A character the page lacks, and a byte that is not
// UTF-8, are left out, as s3270 types nothing for them.
std::string localFromUtf8(std::string_view text, const tn3270::CodePage& page);

// Local characters in UTF-8; a byte that stands for no character shows as a blank.
std::string utf8FromLocal(std::string_view text, const tn3270::CodePage& page);

}  // namespace s3270
