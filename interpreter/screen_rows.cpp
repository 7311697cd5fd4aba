/*
 * Copies the text in slices of width bytes, putting CR LF before each slice but the first, so none
 * trails.
 */
#include "interpreter/screen_rows.h"

namespace interpreter {

std::string inRows(std::string_view text, std::size_t width) {
  if (width == 0) return std::string(text);
  std::string rows;
  rows.reserve(text.size() + text.size() / width * 2);
  for (std::size_t at = 0; at < text.size(); at += width) {
    if (at != 0) rows += "\r\n";
    rows += text.substr(at, width);
  }
  return rows;
}

}  // namespace interpreter
