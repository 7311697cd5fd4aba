#include "term/key_help.h"

#include <cctype>
#include <string_view>

#include "term/key_names.h"

namespace term {

namespace {

// Splits "PF12" into "PF" and 12; number -1 when the text does not end in digits.
struct Numbered {
  std::string_view stem;
  int number = -1;
};

Numbered splitNumber(std::string_view text) {
  size_t digits = text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  if (digits == text.size()) return {text, -1};
  int n = 0;
  for (char c : text.substr(digits)) n = n * 10 + (c - '0');
  return {text.substr(0, digits), n};
}

// True when b continues a run of numbered keys that ends with last: same stems, numbers one up.
bool continues(const KeyBinding& last, const KeyBinding& b) {
  if (last.prefixed != b.prefixed) return false;
  const std::string lastLabel = keyLabel(last.input), label = keyLabel(b.input);
  Numbered lk = splitNumber(lastLabel), bk = splitNumber(label);
  Numbered lm = splitNumber(last.meaning), bm = splitNumber(b.meaning);
  return lk.number >= 0 && lm.number >= 0 && lk.stem == bk.stem && lm.stem == bm.stem &&
         bk.number == lk.number + 1 && bm.number == lm.number + 1;
}

std::string keysOf(const KeyBinding& b, const std::string& prefix) {
  return b.prefixed ? prefix + " " + keyLabel(b.input) : keyLabel(b.input);
}

}  // namespace

std::vector<HelpEntry> keyHelp(std::span<const KeyBinding> table) {
  std::vector<HelpEntry> entries;
  const std::string prefix = prefixKey(table);
  for (size_t i = 0; i < table.size();) {
    size_t end = i + 1;
    while (end < table.size() && continues(table[end - 1], table[end])) ++end;
    // A key after the prefix with no prefix key to reach it, or one that does nothing, has
    // no entry.
    if ((table[i].prefixed && prefix.empty()) || table[i].action.kind == ActionKind::None) {
      i = end;
      continue;
    }
    HelpEntry e{keysOf(table[i], prefix), table[i].meaning};
    if (end - i > 1) {
      e.keys += ".." + keyLabel(table[end - 1].input);
      e.meaning += std::string("..") + table[end - 1].meaning;
    }
    // Keys that do the same share an entry: "^c, ^a c  Clear".
    bool merged = false;
    for (HelpEntry& earlier : entries) {
      if (earlier.meaning != e.meaning) continue;
      bool listed = false;
      for (size_t at = 0; at <= earlier.keys.size() && !listed;) {
        size_t comma = earlier.keys.find(", ", at);
        if (comma == std::string::npos) comma = earlier.keys.size();
        listed = earlier.keys.compare(at, comma - at, e.keys) == 0;
        at = comma + 2;
      }
      if (!listed) earlier.keys += ", " + e.keys;
      merged = true;
      break;
    }
    if (!merged) entries.push_back(e);
    i = end;
  }
  return entries;
}

}  // namespace term
