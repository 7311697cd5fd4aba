// Text laid out in terminal columns: UTF-8 counted in characters (each one column wide, as
// every character talvor-term writes outside the host screen is), and word-wrapped.
//
//   wrapWords("the session stays open", 12);  // {"the session", "stays open"}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace term {

size_t columns(std::string_view text);
// The first `count` characters of the text (all of it when it is shorter).
std::string_view firstColumns(std::string_view text, size_t count);
// The text padded with blanks to `width` columns, or cut there.
std::string fitColumns(std::string_view text, size_t width);

// Lines of at most `width` columns, broken at blanks where there are some and inside a word
// that is longer than a line; the blanks at a break are dropped. Nothing else is lost.
std::vector<std::string> wrapWords(std::string_view text, size_t width);

}  // namespace term
