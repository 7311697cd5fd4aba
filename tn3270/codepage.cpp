#include "tn3270/codepage.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "tn3270/dbcs_set.h"

namespace tn3270 {
namespace {

#include "tn3270/codepage_tables.inc"

// The number must be that of an entry in kPages, or the alias finds nothing.
struct Alias {
  std::string_view name;
  uint16_t number;
};

// The national names 3270 emulator users are used to.
constexpr Alias kAliases[] = {
    {"us", 37},
    {"us-intl", 37},
    {"german", 273},
    {"norwegian", 277},
    {"danish", 277},
    {"finnish", 278},
    {"swedish", 278},
    {"italian", 280},
    {"spanish", 284},
    {"uk", 285},
    {"french", 297},
    {"belgian", 500},
    {"icelandic", 871},
    {"us-euro", 1140},
    {"german-euro", 1141},
    {"norwegian-euro", 1142},
    {"danish-euro", 1142},
    {"finnish-euro", 1143},
    {"swedish-euro", 1143},
    {"italian-euro", 1144},
    {"spanish-euro", 1145},
    {"uk-euro", 1146},
    {"french-euro", 1147},
    {"belgian-euro", 1148},
    {"icelandic-euro", 1149},
    {"latin2", 870},
    {"latin2-euro", 1153},
    {"greek", 875},
    {"greek-euro", 4971},
    {"russian", 880},
    {"cyrillic", 1025},
    {"cyrillic-euro", 1154},
    {"turkish", 1026},
    {"turkish-euro", 1155},
    {"hebrew", 424},
    {"hebrew-euro", 12712},
    {"japanese-kana", 930},
    {"japanese-latin", 939},
    {"simplified-chinese", 935},
    {"chinese-gb18030", 1388},
    {"traditional-chinese", 937},
    {"korean", 933},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

const CodePage* byNumber(uint16_t number) {
  auto found = std::find_if(std::begin(kPages), std::end(kPages),
                            [number](const CodePage& p) { return p.number == number; });
  return found == std::end(kPages) ? nullptr : found;
}

}  // namespace

std::optional<char32_t> CodePage::character(uint8_t localChar) const {
  char32_t c = (*characters)[localChar];
  if (c == 0) return std::nullopt;
  return c;
}

std::optional<uint8_t> CodePage::localOf(char32_t c) const {
  if (c == 0) return std::nullopt;
  auto found = std::find(characters->begin(), characters->end(), c);
  if (found == characters->end()) return std::nullopt;
  return static_cast<uint8_t>(found - characters->begin());
}

const DoubleByteSet* CodePage::doubleByteSet() const {
  return doubleByte ? findDoubleByteSet(number) : nullptr;
}

const CodePage& defaultCodePage() {
  return kPages[0];
}

std::span<const CodePage> allCodePages() {
  return kPages;
}

std::vector<std::string_view> codePageAliases(uint16_t number) {
  std::vector<std::string_view> names;
  for (const Alias& alias : kAliases)
    if (alias.number == number) names.push_back(alias.name);
  return names;
}

const CodePage* findCodePage(std::string_view name) {
  for (const Alias& alias : kAliases) {
    if (equalsIgnoringCase(alias.name, name)) return byNumber(alias.number);
  }
  // The prefix goes only when something follows it: "CP037" becomes "037" and is read as 37, while
  // a bare "cp" stays and fails as a number.
  if (name.size() > 2 && equalsIgnoringCase(name.substr(0, 2), "cp")) name.remove_prefix(2);
  uint16_t number = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  // The whole text must be digits that fit 16 bits: "37x" stops early and "70000" overflows, so
  // both give nullptr.
  if (name.empty() || error != std::errc() || end != name.data() + name.size()) return nullptr;
  return byNumber(number);
}

}  // namespace tn3270
