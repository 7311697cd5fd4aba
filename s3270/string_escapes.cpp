#include "s3270/string_escapes.h"

#include <cctype>

namespace s3270 {

namespace {

using tn3270::Key;

struct Builder {
  StringSteps out;
  void type(char c) {
    if (out.steps.empty() || out.steps.back().isKey) out.steps.push_back({});
    out.steps.back().text.push_back(c);
  }
  void press(Key key) { out.steps.push_back({true, key, {}}); }
};

int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// Reads up to max digits of base from pos; -1 when there is none.
int number(std::string_view text, size_t& pos, int base, int max) {
  int value = -1;
  for (int n = 0; n < max && pos < text.size(); ++n) {
    int d = digitValue(text[pos], base);
    if (d < 0) break;
    value = (value < 0 ? 0 : value) * base + d;
    ++pos;
  }
  return value;
}

bool startsWithNoCase(std::string_view text, size_t pos, std::string_view prefix) {
  if (text.size() - pos < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[pos + i])) != prefix[i]) return false;
  return true;
}

}  // namespace

StringSteps parseStringText(std::string_view text) {
  Builder b;
  size_t pos = 0;
  while (pos < text.size()) {
    char c = text[pos++];
    if (c != '\\') {
      b.type(c);
      continue;
    }
    if (pos >= text.size()) {
      b.type('\\');
      break;
    }
    char e = text[pos];
    switch (e) {
      case 'n':
        ++pos;
        b.press(Key::Enter);
        continue;
      case 't':
        ++pos;
        b.press(Key::Tab);
        continue;
      case 'T':
        ++pos;
        b.press(Key::BackTab);
        continue;
      case 'r':
        ++pos;
        b.press(Key::NewLine);
        continue;
      case 'b':
        ++pos;
        b.press(Key::Left);
        continue;
      case 'f':
        ++pos;
        b.press(Key::Clear);
        continue;
      case '\\':
        ++pos;
        b.type('\\');
        continue;
      case '"':
        ++pos;
        b.type('"');
        continue;
      default:
        break;
    }
    if (startsWithNoCase(text, pos, "pf") || startsWithNoCase(text, pos, "pa")) {
      bool pf = text[pos + 1] == 'f' || text[pos + 1] == 'F';
      pos += 2;
      int n = number(text, pos, 10, 2);
      int last = pf ? 24 : 3;
      if (n < 1 || n > last) {
        b.out.error = std::string("String(): Invalid \\") + (pf ? "pf" : "pa") + " escape";
        return b.out;
      }
      b.press(static_cast<Key>(static_cast<int>(pf ? Key::PF1 : Key::PA1) + n - 1));
      continue;
    }
    if (e == 'x' || e == 'X') {
      ++pos;
      int v = number(text, pos, 16, 2);
      if (v < 0) {
        b.out.error = "String(): Missing hex digits after \\x";
        return b.out;
      }
      b.type(static_cast<char>(v));
      continue;
    }
    if (e >= '0' && e <= '7') {
      int v = number(text, pos, 8, 3);
      b.type(static_cast<char>(v & 0xFF));
      continue;
    }
    b.type('\\');
  }
  return b.out;
}

}  // namespace s3270
