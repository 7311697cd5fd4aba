#include "term/text_wrap.h"

namespace term {

namespace {

bool startsCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

size_t columns(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += startsCharacter(c) ? 1 : 0;
  return n;
}

std::string_view firstColumns(std::string_view text, size_t count) {
  size_t at = 0;
  for (size_t seen = 0; at < text.size(); ++at) {
    if (startsCharacter(text[at]) && seen++ == count) break;
  }
  return text.substr(0, at);
}

std::string fitColumns(std::string_view text, size_t width) {
  std::string line(firstColumns(text, width));
  line.append(width - columns(line), ' ');
  return line;
}

std::vector<std::string> wrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  while (!text.empty()) {
    if (columns(text) <= width) {
      lines.emplace_back(text);
      break;
    }
    std::string_view head = firstColumns(text, width);
    // The character after the head is a blank: the break falls there. Else at the last blank
    // inside the head, unless the head is one word.
    size_t cut = head.size();
    if (text[cut] != ' ') {
      size_t blank = head.rfind(' ');
      if (blank != std::string_view::npos && head.find_first_not_of(' ') < blank) cut = blank;
    }
    std::string_view line = text.substr(0, cut);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace term
