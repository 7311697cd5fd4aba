#include "term/key_names.h"

#include <curses.h>

#include <strings.h>

#include <optional>

#include "platform/utf8.h"

namespace term {

namespace {

constexpr uint32_t kEscape = 0x1B, kDelete = 0x7F;
constexpr int kFunctionKeys = 24;  // F1 ... F12, and F13 ... F24 for Shift-F1 ... Shift-F12

struct NamedKey {
  const char* name;
  KeyInput input;
};

constexpr KeyInput fn(int code) {
  return KeyInput{true, static_cast<uint32_t>(code)};
}
constexpr KeyInput ch(uint32_t c) {
  return KeyInput{false, c};
}

// The keys with a name of their own (the function keys and Ctrl-letters are counted).
constexpr NamedKey kNamed[] = {
    {"Enter", ch('\r')},
    {"KP-Enter", fn(KEY_ENTER)},
    {"Tab", ch('\t')},
    {"S-Tab", fn(KEY_BTAB)},
    {"Esc", ch(kEscape)},
    {"Space", ch(' ')},
    {"Backspace", fn(KEY_BACKSPACE)},
    {"Backspace", ch(kDelete)},
    {"Delete", fn(KEY_DC)},
    {"Insert", fn(KEY_IC)},
    {"Home", fn(KEY_HOME)},
    {"End", fn(KEY_END)},
    {"PgUp", fn(KEY_PPAGE)},
    {"PgDn", fn(KEY_NPAGE)},
    {"Left", fn(KEY_LEFT)},
    {"Right", fn(KEY_RIGHT)},
    {"Up", fn(KEY_UP)},
    {"Down", fn(KEY_DOWN)},
};

bool sameName(std::string_view a, const char* b) {
  return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// "12" as 12; 0 for anything but a number from 1 to 99.
int smallNumber(std::string_view text) {
  if (text.empty() || text.size() > 2) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The one character of a UTF-8 text; nothing when it holds more or less than one.
std::optional<uint32_t> oneCharacter(std::string_view text) {
  if (text.empty()) return std::nullopt;
  platform::Utf8Char first = platform::nextUtf8(text);
  if (first.status != platform::Utf8Status::Whole || first.length != text.size())
    return std::nullopt;
  return first.character;
}

}  // namespace

std::string keyLabel(KeyInput input) {
  for (const NamedKey& k : kNamed) {
    if (k.input.function == input.function && k.input.code == input.code) return k.name;
  }
  if (input.function) {
    const auto code = static_cast<int>(input.code);
    if (code >= KEY_F(1) && code <= KEY_F(12)) return "F" + std::to_string(code - KEY_F(0));
    if (code > KEY_F(12) && code <= KEY_F(kFunctionKeys))
      return "S-F" + std::to_string(code - KEY_F(12));
    return "key " + std::to_string(code);
  }
  if (input.code >= 1 && input.code <= 26)
    return std::string("^") + static_cast<char>('a' + input.code - 1);
  if (input.code < 0x20) return std::string("^") + static_cast<char>('@' + input.code);
  std::string label;
  platform::appendUtf8(label, input.code);
  return label;
}

std::vector<KeyInput> keyNamed(std::string_view name) {
  std::vector<KeyInput> found;
  for (const NamedKey& k : kNamed) {
    if (sameName(name, k.name)) found.push_back(k.input);
  }
  if (!found.empty()) return found;
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    if (int n = smallNumber(name.substr(1)); n >= 1 && n <= kFunctionKeys) return {fn(KEY_F(n))};
  }
  if (name.size() >= 4 && sameName(name.substr(0, 3), "S-F")) {
    if (int n = smallNumber(name.substr(3)); n >= 1 && n <= 12) return {fn(KEY_F(12 + n))};
  }
  // ^a ... ^z, and ^@ ^[ ^\ ^] ^^ ^_ for the other control characters.
  if (name.size() == 2 && name[0] == '^') {
    const char c = name[1];
    if (c >= 'a' && c <= 'z') return {ch(static_cast<uint32_t>(c - 'a' + 1))};
    if (c >= '@' && c <= '_') return {ch(static_cast<uint32_t>(c - '@'))};
  }
  if (std::optional<uint32_t> c = oneCharacter(name); c && *c > 0x20 && *c != kDelete)
    return {ch(*c)};
  return {};
}

}  // namespace term
