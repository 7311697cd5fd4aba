// The presentation space cut into rows for a terminal.
//
//   inRows("ABCDEF", 3) == "ABC\r\nDEF"
//
// A terminal wider than the session would show a COPY_PS of 1920 characters as lines of the
// terminal's width; cut into rows of the session's width, it looks like the host screen. Files
// and pipes get the text as it is; only replies to a terminal are cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace interpreter {

// text with CR LF after every width bytes but the last; the text itself when width is 0.
std::string inRows(std::string_view text, std::size_t width);

}  // namespace interpreter
