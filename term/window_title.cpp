#include "term/window_title.h"

#include "platform/utf8.h"

namespace term {
namespace {

// TERM names, up to the first '-' or '.', of terminals that take OSC 2 as their title.
constexpr std::string_view kTitledTerminals[] = {
    "xterm", "rxvt",    "urxvt", "screen", "tmux",  "alacritty", "foot",
    "kitty", "wezterm", "st",    "vte",    "gnome", "konsole",   "putty",
};

}  // namespace

std::string shownName(std::string_view local, const tn3270::CodePage& page) {
  std::string text;
  for (char c : local) {
    platform::appendUtf8(text, page.character(static_cast<uint8_t>(c)).value_or(U'?'));
  }
  return text;
}

std::string ownName(char session, const std::string& longName) {
  std::string name(1, session);
  if (!longName.empty()) name += " " + longName;
  return name;
}

bool terminalHasTitle(std::string_view termName) {
  const std::string_view family = termName.substr(0, termName.find_first_of("-."));
  for (std::string_view known : kTitledTerminals) {
    if (family == known) return true;
  }
  return false;
}

std::string titleSequence(std::string_view text) {
  return "\x1b]2;" + std::string(text) + "\x07";
}

std::string restoreTitle() {
  return titleSequence("") + "\x1b[23;2t";
}

}  // namespace term
