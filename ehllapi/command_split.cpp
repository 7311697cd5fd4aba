#include "ehllapi/command_split.h"

namespace ehllapi {

namespace {

// Takes the next token after *cursor with one separator character; once a token is absent,
// every later one is too.
class Tokenizer {
 public:
  explicit Tokenizer(char* rest) : cursor_(rest) {}

  char* next(char separator) {
    if (cursor_ == nullptr) return nullptr;
    while (*cursor_ == separator) ++cursor_;
    if (*cursor_ == '\0') {
      cursor_ = nullptr;
      return nullptr;
    }
    char* token = cursor_;
    while (*cursor_ != '\0' && *cursor_ != separator) ++cursor_;
    if (*cursor_ == separator) *cursor_++ = '\0';
    return token;
  }

 private:
  char* cursor_;
};

}  // namespace

SplitCommand splitCommandLine(char* line, char delimiter) {
  SplitCommand split{line, nullptr, nullptr, nullptr, nullptr};
  char dataSeparator = ' ';
  char* rest = nullptr;
  for (char* p = line; *p != '\0'; ++p) {
    if (*p == delimiter) {
      dataSeparator = delimiter;
    } else if (*p == ' ' && p[1] != delimiter) {
      dataSeparator = ' ';
    } else {
      continue;
    }
    *p = '\0';
    rest = p + 1;
    break;
  }
  Tokenizer tokens(rest);
  split.dataString = tokens.next(dataSeparator);
  split.lengthToken = tokens.next(' ');
  split.pspToken = tokens.next(' ');
  split.waitString = tokens.next(delimiter);
  return split;
}

std::optional<std::uint16_t> leadingDecimal16(const char* text) {
  std::uint32_t value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<std::uint32_t>(*p - '0');
    if (value > UINT16_MAX) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace ehllapi
