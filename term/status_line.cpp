/*
 * Places the key hint at the right first, then fits the session and message into the room left of
 * it.
 */
#include "term/status_line.h"

#include "term/key_map.h"

namespace term {

std::string statusLine(const StatusInfo& info, uint16_t width) {
  std::string right = info.prefixPending ? std::string(kPrefixLabel) + " and a key ..."
                                         : std::string("keys: ") + kPrefixLabel + " ?";
  std::string left = " " + info.session;
  if (!info.message.empty()) left += " | " + info.message;
  std::string line(width, ' ');
  if (right.size() + 1 <= width) {
    // At width 80 the ten characters of "keys: ^a ?" start at column 69, and the left text may use
    // 68.
    line.replace(width - right.size() - 1, right.size(), right);
    width = static_cast<uint16_t>(width - right.size() - 2);
  }
  line.replace(0, std::min<size_t>(left.size(), width), left, 0,
               std::min<size_t>(left.size(), width));
  return line;
}

}  // namespace term
