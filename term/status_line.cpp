#include "term/status_line.h"

#include "term/text_wrap.h"

namespace term {

namespace {

std::string sessionAndMessage(const StatusInfo& info) {
  return info.message.empty() ? info.session : info.session + " | " + info.message;
}

}  // namespace

std::string keyHint(const StatusInfo& info) {
  std::string hint = info.prefixPending ? info.prefixKey + " and a key ..."
                     : info.takenHere   ? info.handBackKey + " hands back"
                                        : "keys: " + info.helpKey;
  return info.readOnly ? "read-only  " + hint : hint;
}

std::vector<std::string> statusLines(const StatusInfo& info, uint16_t width) {
  const std::string hint = keyHint(info);
  if (width < 2) return {std::string(width, ' ')};
  // A blank at either end of every line.
  const size_t room = width - 2;
  std::vector<std::string> lines;
  const std::string whole = sessionAndMessage(info);
  if (columns(whole) + 1 + columns(hint) <= room) {
    lines.push_back(" " + whole);
  } else {
    // The message starts a line of its own, so that it reads whole.
    for (const std::string& part : wrapWords(info.session, room)) lines.push_back(" " + part);
    for (const std::string& part : wrapWords(info.message, room)) lines.push_back(" " + part);
  }
  if (lines.empty()) lines.emplace_back(" ");
  std::string& last = lines.back();
  if (columns(last) + 1 + columns(hint) + 1 <= width) {
    last = fitColumns(last, width - columns(hint) - 1) + hint + " ";
  } else {
    for (const std::string& part : wrapWords(hint, room)) {
      lines.push_back(std::string(width - 1 - columns(part), ' ') + part + " ");
    }
  }
  for (std::string& line : lines) line = fitColumns(line, width);
  return lines;
}

std::string statusText(const StatusInfo& info) {
  return sessionAndMessage(info) + "  " + keyHint(info);
}

}  // namespace term
