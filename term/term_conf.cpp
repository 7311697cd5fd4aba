#include "term/term_conf.h"

#include <strings.h>

#include <optional>

#include "term/key_names.h"

namespace term {

namespace {

struct ColourName {
  const char* name;
  Colour colour;
};

// The 3279's colours, and the terminal's names for two of them.
constexpr ColourName kColourNames[] = {
    {"default", Colour::Default}, {"black", Colour::Black},         {"blue", Colour::Blue},
    {"red", Colour::Red},         {"pink", Colour::Pink},           {"magenta", Colour::Pink},
    {"green", Colour::Green},     {"turquoise", Colour::Turquoise}, {"cyan", Colour::Turquoise},
    {"yellow", Colour::Yellow},   {"white", Colour::White},
};

bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The words of a text, split at blanks.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < s.size()) {
    at = s.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    size_t end = s.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = s.size();
    out.push_back(s.substr(at, end - at));
    at = end;
  }
  return out;
}

std::optional<Colour> colourNamed(std::string_view name) {
  for (const ColourName& c : kColourNames) {
    if (sameWord(name, c.name)) return c.colour;
  }
  return std::nullopt;
}

std::optional<bool> yesOrNo(std::string_view value) {
  for (const char* yes : {"yes", "on", "true"}) {
    if (sameWord(value, yes)) return true;
  }
  for (const char* no : {"no", "off", "false"}) {
    if (sameWord(value, no)) return false;
  }
  return std::nullopt;
}

// A key of the table that is bound to Prefix, so that the key after it is read with it.
bool isPrefixKey(const std::vector<KeyBinding>& table, std::string_view name) {
  for (KeyInput input : keyNamed(name)) {
    for (const KeyBinding& b : table) {
      if (!b.prefixed && b.input == input && b.action.kind == ActionKind::Prefix) return true;
    }
  }
  return false;
}

void bind(std::vector<KeyBinding>& table, bool prefixed, KeyInput input, const Action& action) {
  for (KeyBinding& b : table) {
    if (b.prefixed == prefixed && b.input == input) {
      b.action = action;
      b.meaning = meaningOf(action);
      return;
    }
  }
  table.push_back(KeyBinding{prefixed, input, action, meaningOf(action)});
}

// One setting's line: empty when it applied, else what is wrong.
std::string apply(std::string_view name, std::string_view value, const std::string& home,
                  TermSettings& s) {
  const std::vector<std::string_view> nameWords = words(name);
  if (nameWords.empty()) return "a setting's name is missing before \"=\"";
  if (value.empty()) return "\"" + std::string(name) + "\" wants a value after \"=\"";
  const std::string_view word = nameWords[0];
  if (sameWord(word, "key")) {
    if (nameWords.size() < 2 || nameWords.size() > 3)
      return "\"key\" wants a key, or the prefix key and a key, before \"=\"";
    const bool prefixed = nameWords.size() == 3;
    if (prefixed && !isPrefixKey(s.keys, nameWords[1]))
      return "\"" + std::string(nameWords[1]) + "\" is not a prefix key";
    const std::string_view keyName = nameWords.back();
    const std::vector<KeyInput> inputs = keyNamed(keyName);
    if (inputs.empty()) return "no key is named \"" + std::string(keyName) + "\"";
    std::optional<Action> action = actionNamed(value);
    if (!action) return "no action is named \"" + std::string(value) + "\"";
    for (KeyInput input : inputs) bind(s.keys, prefixed, input, *action);
    return "";
  }
  if (sameWord(word, "colour") || sameWord(word, "color")) {
    if (nameWords.size() != 2) return "\"colour\" wants one colour before \"=\"";
    std::optional<Colour> from = colourNamed(nameWords[1]), to = colourNamed(value);
    if (!from) return "no colour is named \"" + std::string(nameWords[1]) + "\"";
    if (!to) return "no colour is named \"" + std::string(value) + "\"";
    s.colours[static_cast<size_t>(*from)] = *to;
    return "";
  }
  if (nameWords.size() != 1) return "unknown setting \"" + std::string(name) + "\"";
  if (sameWord(word, "typeahead") || sameWord(word, "paste-enter")) {
    std::optional<bool> on = yesOrNo(value);
    if (!on)
      return "\"" + std::string(word) + "\" is yes or no, not \"" + std::string(value) + "\"";
    (sameWord(word, "typeahead") ? s.typeahead : s.pasteEnter) = *on;
    return "";
  }
  if (sameWord(word, "screen-file")) {
    std::string file(value);
    if (file == "~" || file.starts_with("~/")) {
      if (home.empty()) return "\"~\" in a file name, and no home directory";
      file = home + file.substr(1);
    }
    s.screenFile = file;
    return "";
  }
  return "unknown setting \"" + std::string(word) + "\"";
}

}  // namespace

TermConf parseTermConf(std::string_view text, const std::string& home) {
  TermConf conf;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimmed(text.substr(at, end - at));
    at = end + 1;
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    std::string problem =
        equals == std::string_view::npos
            ? "\"" + std::string(line) + "\" is no setting: a setting is NAME = VALUE"
            : apply(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), home,
                    conf.settings);
    if (!problem.empty()) conf.errors.push_back(ConfError{number, problem});
  }
  return conf;
}

}  // namespace term
