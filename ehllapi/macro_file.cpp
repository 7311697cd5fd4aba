#include "ehllapi/macro_file.h"

#include <cstring>

#include "ehllapi/command_split.h"
#include "ehllapi/data_expansion.h"
#include "ehllapi/function_table.h"

namespace ehllapi {
namespace {

// talvor's line limit: longer lines are cut there, and so are a macro's (the rest is lost
// here rather than run as a line of its own: a macro is a file, not a stream).
constexpr std::size_t kLineLimit = 254;
constexpr char kDelimiter = '"';

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// FNUM: leading digits, or a text name; nothing when unknown.
const FunctionFacts* functionOf(char* fnum) {
  if (!isDigit(fnum[0])) {
    for (char* c = fnum; *c != '\0'; ++c) {
      if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
    }
    return findFunctionNamed(fnum);
  }
  unsigned long number = 0;
  for (const char* p = fnum; isDigit(*p) && number <= kHighestFunctionNumber; ++p) {
    number = number * 10 + unsigned(*p - '0');
  }
  return findFunction(number);
}

// A LENGTH or PSP token: its leading digits when it begins with one, else the default; false
// when the number does not fit 16 bits.
bool readNumber(const char* token, std::uint16_t* word) {
  if (token == nullptr || !isDigit(*token)) return true;
  const std::optional<std::uint16_t> value = leadingDecimal16(token);
  if (!value) return false;
  *word = *value;
  return true;
}

void parseCommand(std::string_view text, MacroLine* out) {
  char line[kLineLimit + 1] = {};
  std::memcpy(line, text.data(), std::min(text.size(), kLineLimit));
  const SplitCommand split = splitCommandLine(line, kDelimiter);
  const FunctionFacts* function = functionOf(split.fnum);
  if (function == nullptr) {
    std::string_view fnum(split.fnum);
    while (fnum.ends_with(' ')) fnum.remove_suffix(1);
    out->problem = "unknown command " + std::string(fnum);
    return;
  }
  MacroCommand& c = out->command;
  c.function = function->number;
  if (split.dataString == nullptr) {
    if (function->takesData()) {
      out->problem = std::string(function->name) + " needs a data string";
      return;
    }
    c.data = " ";
    c.length = 1;
    return;
  }
  char expanded[kExpansionCapacity];
  const DataExpansion expansion = expandDataString(split.dataString, "", expanded);
  if (expansion.tooLong) {
    out->problem = "the data string is longer than " + std::to_string(kExpansionCapacity) +
                   " bytes after expansion";
    return;
  }
  c.data.assign(expanded, expansion.length);
  c.length = expansion.length;
  if (!readNumber(split.lengthToken, &c.length) || !readNumber(split.pspToken, &c.position)) {
    out->problem = "a number is out of range (0 to 65535)";
    return;
  }
  if (split.waitString != nullptr) c.waitString = split.waitString;
}

}  // namespace

std::vector<std::string_view> macroLines(std::string_view file) {
  std::vector<std::string_view> lines;
  while (!file.empty()) {
    const std::size_t end = file.find('\n');
    std::string_view line = file.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    file.remove_prefix(end + 1);
  }
  return lines;
}

MacroLine parseMacroLine(std::string_view text) {
  MacroLine line;
  if (text.starts_with("EX") || text.starts_with("ex")) {
    line.kind = MacroLineKind::Exit;
  } else if (text.empty()) {
    line.kind = MacroLineKind::Other;
  } else if (text[0] == '-' || text[0] == '?') {
    line.kind = MacroLineKind::Option;
  } else if (text[0] == '*') {
    line.kind = MacroLineKind::Comment;
  } else if (isLetter(text[0]) || isDigit(text[0])) {
    line.kind = MacroLineKind::Command;
    parseCommand(text, &line);
  }
  return line;
}

bool validMacroName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::vector<std::string> macroFolders(const std::string& executableFolder,
                                      const char* xdgConfigHome, const char* home) {
  std::vector<std::string> folders;
  if (!executableFolder.empty()) folders.push_back(executableFolder);
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    folders.push_back(std::string(xdgConfigHome) + "/talvor/macros");
  } else if (home != nullptr && home[0] == '/') {
    folders.push_back(std::string(home) + "/.config/talvor/macros");
  }
  return folders;
}

}  // namespace ehllapi
