#include "term/status_line.h"

#include <string_view>

namespace term {
namespace {

// UTF-8 text counted in characters, each one column wide (as every character of the line is).
bool startsCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}
size_t columns(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += startsCharacter(c) ? 1 : 0;
  return n;
}
// The first `count` characters of the text.
std::string_view firstColumns(std::string_view text, size_t count) {
  size_t at = 0;
  for (size_t seen = 0; at < text.size(); ++at) {
    if (startsCharacter(text[at]) && seen++ == count) break;
  }
  return text.substr(0, at);
}

}  // namespace

std::string statusLine(const StatusInfo& info, uint16_t width) {
  std::string right = info.prefixPending ? info.prefixKey + " and a key ..."
                      : info.takenHere   ? info.handBackKey + " hands back"
                                         : "keys: " + info.helpKey;
  // The hint at the right with a blank either side; the rest for the left part.
  const bool hint = right.size() + 2 <= width;
  const size_t room = hint ? width - right.size() - 2 : width;
  std::string left = " " + info.session;
  if (!info.message.empty()) {
    // The message says what just happened: the session's description gives way to it, down
    // to the session's first character, where that lets the whole message show.
    const std::string message = " | " + info.message;
    const size_t messageColumns = columns(message);
    if (columns(left) + messageColumns > room && messageColumns + 2 <= room) {
      left = std::string(firstColumns(left, room - messageColumns));
    }
    left += message;
  }
  std::string line(firstColumns(left, room));
  line.append(room - columns(line), ' ');
  if (hint) line += " " + right + " ";
  return line;
}

}  // namespace term
