#include "tn3270/file_transfer_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace tn3270 {
namespace {

constexpr uint32_t kLargestRecord = 32760;
constexpr uint32_t kLargestSpace = 0xFFFFFF;

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// The whole text must be a number from 1 to largest: 255 passes, while 255x, 0 and an empty value
// do not. Zero is refused because TransferOptions uses it for a value not given.
std::optional<uint32_t> number(std::string_view s, uint32_t largest) {
  uint32_t n = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || n == 0 || n > largest) {
    return {};
  }
  return n;
}

// The value of KEYWORD(value), when the word is written so.
std::optional<std::string_view> valueOf(std::string_view word, std::string_view keyword) {
  // The size test comes first so that there is room for both parentheses and the index below is in
  // range. For LRECL(255) the value starts at 6 and is 10 - 5 - 2 = 3 characters long. keyword
  // must be in upper case.
  if (word.size() < keyword.size() + 2 || upper(word.substr(0, keyword.size())) != keyword ||
      word[keyword.size()] != '(' || word.back() != ')') {
    return {};
  }
  return word.substr(keyword.size() + 1, word.size() - keyword.size() - 2);
}

bool isOptionWord(std::string_view w) {
  static constexpr std::string_view kPlain[] = {"ASCII",  "BINARY", "CRLF",   "NOCRLF",
                                                "APPEND", "PIPE",   "TRACKS", "CYLINDERS"};
  static constexpr std::string_view kValued[] = {"RECFM", "LRECL", "BLKSIZE", "SPACE", "AVBLOCK"};
  std::string u = upper(w);
  if (std::find(std::begin(kPlain), std::end(kPlain), u) != std::end(kPlain)) return true;
  return std::any_of(std::begin(kValued), std::end(kValued),
                     [&](std::string_view k) { return valueOf(w, k).has_value(); });
}

// Applies the option at w[i]. Returns the number of words it took, 0 when it is not valid.
size_t applyOption(TransferOptions& o, const std::vector<std::string_view>& w, size_t i) {
  std::string u = upper(w[i]);
  if (u == "ASCII") {
    o.ascii = true;
    return 1;
  }
  if (u == "BINARY") {
    o.ascii = false;
    return 1;
  }
  if (u == "CRLF") {
    o.crlf = true;
    return 1;
  }
  if (u == "NOCRLF") {
    o.crlf = false;
    return 1;
  }
  if (u == "APPEND") {
    o.append = true;
    return 1;
  }
  if (u == "PIPE") {
    o.pipe = true;
    return 1;
  }
  if (u == "TRACKS") {
    o.spaceUnit = SpaceUnit::Tracks;
    return 1;
  }
  if (u == "CYLINDERS") {
    o.spaceUnit = SpaceUnit::Cylinders;
    return 1;
  }
  std::string key = u.substr(0, u.find('('));
  std::string_view value;
  size_t used = 1;
  if (auto v = valueOf(w[i], key)) {
    value = *v;
  } else if (key == u && i + 1 < w.size()) {
    value = w[i + 1];
    used = 2;
  } else {
    return 0;
  }
  if (key == "RECFM") {
    std::string f = upper(value);
    if (f == "F")
      o.recfm = RecordFormat::Fixed;
    else if (f == "V")
      o.recfm = RecordFormat::Variable;
    else if (f == "U")
      o.recfm = RecordFormat::Undefined;
    else
      return 0;
    return used;
  }
  if (key == "LRECL" || key == "BLKSIZE" || key == "AVBLOCK") {
    std::optional<uint32_t> n = number(value, kLargestRecord);
    if (!n) return 0;
    if (key == "LRECL") o.lrecl = *n;
    if (key == "BLKSIZE") o.blksize = *n;
    if (key == "AVBLOCK") {
      o.spaceUnit = SpaceUnit::Avblock;
      o.avblock = *n;
    }
    return used;
  }
  if (key == "SPACE") {
    size_t comma = value.find(',');
    std::optional<uint32_t> primary = number(value.substr(0, comma), kLargestSpace);
    if (!primary) return 0;
    o.primarySpace = *primary;
    if (comma != std::string_view::npos) {
      std::optional<uint32_t> secondary = number(value.substr(comma + 1), kLargestSpace);
      if (!secondary) return 0;
      o.secondarySpace = *secondary;
    }
    return used;
  }
  return 0;
}

char recfmLetter(RecordFormat f) {
  switch (f) {
    case RecordFormat::Fixed:
      return 'F';
    case RecordFormat::Variable:
      return 'V';
    case RecordFormat::Undefined:
      return 'U';
    case RecordFormat::Default:
      break;
  }
  // Zero reads as false in indFileCommand(), which then leaves RECFM out.
  return 0;
}

// Appends " KEYWORD(value)" (TSO) or " KEYWORD value" (CMS).
void keyword(std::string& out, HostSystem system, const char* name, const std::string& value) {
  out += ' ';
  out += name;
  out += system == HostSystem::Tso ? "(" + value + ")" : " " + value;
}

}  // namespace

std::string indFileCommand(const TransferOptions& o) {
  const bool tso = o.system == HostSystem::Tso;
  std::string options;
  if (o.ascii) options += " ASCII";
  if (o.crlf) options += " CRLF";
  if (o.upload) {
    if (o.append) options += " APPEND";
    if (char f = recfmLetter(o.recfm)) keyword(options, o.system, "RECFM", std::string(1, f));
    if (o.lrecl != 0) keyword(options, o.system, "LRECL", std::to_string(o.lrecl));
    if (tso && o.blksize != 0) keyword(options, o.system, "BLKSIZE", std::to_string(o.blksize));
    if (tso && o.primarySpace != 0) {
      std::string space = std::to_string(o.primarySpace);
      if (o.secondarySpace != 0) space += "," + std::to_string(o.secondarySpace);
      keyword(options, o.system, "SPACE", space);
      switch (o.spaceUnit) {
        case SpaceUnit::Tracks:
          options += " TRACKS";
          break;
        case SpaceUnit::Cylinders:
          options += " CYLINDERS";
          break;
        case SpaceUnit::Avblock:
          keyword(options, o.system, "AVBLOCK", std::to_string(o.avblock));
          break;
        case SpaceUnit::Default:
          break;
      }
    }
  }
  std::string command = "IND$FILE ";
  command += o.upload ? "PUT " : "GET ";
  command += o.hostFile;
  // Each option starts with a blank. TSO takes the string as it is; for CMS the first blank gives
  // way to a blank and a parenthesis, so ASCII CRLF ends up as (ASCII CRLF with no closing one.
  if (!options.empty()) command += tso ? options : " (" + options.substr(1);
  return command;
}

ParsedArguments parseIndFileArguments(std::string_view text, bool upload) {
  std::vector<std::string_view> w = words(text);
  if (w.empty()) return {{}, ArgumentError::Name};
  size_t optionsAt = w.size();
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i].front() == '(') {
      optionsAt = i;
      break;
    }
  }
  bool paren = optionsAt < w.size();
  size_t nameWords = optionsAt;
  // NAME ASCII CRLF is a one-word name with two options, while FN FT A is a three-word name. A
  // single word alone also gives 1, as all_of() is true for an empty range. Text that begins with
  // the parenthesis leaves 0 name words and fails below.
  if (!paren) nameWords = std::all_of(w.begin() + 1, w.end(), isOptionWord) ? 1 : w.size();
  if (nameWords == 0 || nameWords > 3) return {{}, ArgumentError::Name};

  TransferOptions o;
  o.upload = upload;
  o.system = nameWords == 1 ? HostSystem::Tso : HostSystem::Cms;
  if (o.system == HostSystem::Tso) {
    std::string_view name = w[0];
    // Quotes must be absent or be one pair around at least one character.
    size_t quotes = size_t(std::count(name.begin(), name.end(), '\''));
    bool quoted = quotes == 2 && name.size() > 2 && name.front() == '\'' && name.back() == '\'';
    if (quotes != 0 && !quoted) return {{}, ArgumentError::Name};
    o.hostFile = name;
  } else {
    for (size_t i = 0; i < nameWords; ++i) {
      if (i > 0) o.hostFile += ' ';
      o.hostFile += w[i];
    }
  }

  std::vector<std::string_view> options(w.begin() + ptrdiff_t(nameWords), w.end());
  if (paren) {
    options[0].remove_prefix(1);
    if (options[0].empty()) options.erase(options.begin());
    if (!options.empty() && options.back().back() == ')') {
      options.back().remove_suffix(1);
      if (options.back().empty()) options.pop_back();
    }
  }
  for (size_t i = 0; i < options.size();) {
    size_t used = applyOption(o, options, i);
    if (used == 0) return {{}, ArgumentError::Option};
    i += used;
  }
  return {std::move(o), ArgumentError::None};
}

ParsedArguments parseIndFileCommand(std::string_view line) {
  std::vector<std::string_view> w = words(line);
  if (w.size() < 2 || upper(w[0]) != "IND$FILE") return {{}, ArgumentError::Request};
  std::string request = upper(w[1]);
  if (request != "PUT" && request != "GET") return {{}, ArgumentError::Request};
  // w[1] points into line, so the pointer difference is the offset just past the request word, and
  // the arguments go on with their own spacing and case. With nothing after PUT or GET the result
  // is a Name error.
  return parseIndFileArguments(line.substr(size_t(w[1].data() + w[1].size() - line.data())),
                               request == "PUT");
}

}  // namespace tn3270
