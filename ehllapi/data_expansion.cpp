#include "ehllapi/data_expansion.h"

#include <cstdint>

namespace ehllapi {

namespace {

constexpr std::string_view kProtectedToken = "$INP$";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes each escape letter produces.
int escapeWidth(char letter) {
  switch (letter) {
    case 's':
      return 2;
    case 'l':
      return 4;
    case 'c':
      return 1;
    default:
      return 0;
  }
}

}  // namespace

std::uint32_t readHexNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The 0x prefix counts only when a digit follows; "0x" alone reads as the 0 before it.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      hexDigit(text[i + 2]) >= 0) {
    i += 2;
  }
  constexpr std::uint64_t kLimit = 0x80000000u;
  std::uint64_t magnitude = 0;
  for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
    magnitude = magnitude * 16 + static_cast<std::uint64_t>(hexDigit(text[i]));
    if (magnitude > kLimit) magnitude = kLimit + 1;
  }
  std::int64_t value;
  if (negative) {
    value = magnitude > kLimit ? INT32_MIN : -static_cast<std::int64_t>(magnitude);
  } else {
    value = magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int64_t>(magnitude);
  }
  return static_cast<std::uint32_t>(value);
}

DataExpansion expandDataString(std::string_view data, std::string_view protectedParameter,
                               char (&out)[kExpansionCapacity]) {
  std::size_t length = 0;
  auto put = [&](char byte) {
    if (length >= kExpansionCapacity) return false;
    out[length++] = byte;
    return true;
  };
  std::size_t i = 0;
  while (i < data.size()) {
    const char c = data[i];
    if (c == '\\' && i + 1 < data.size() && escapeWidth(data[i + 1]) > 0) {
      const std::size_t close = data.find('\\', i + 2);
      if (close != std::string_view::npos) {
        std::uint32_t value = readHexNumber(data.substr(i + 2, close - (i + 2)));
        for (int b = 0; b < escapeWidth(data[i + 1]); ++b) {
          if (!put(static_cast<char>(value & 0xFFu))) return {true, 0};
          value >>= 8;
        }
        i = close + 1;
        continue;
      }
    }
    if (data.substr(i).starts_with(kProtectedToken)) {
      for (char p : protectedParameter) {
        if (!put(p)) return {true, 0};
      }
      i += kProtectedToken.size();
      continue;
    }
    if (!put(c)) return {true, 0};
    ++i;
  }
  return {false, static_cast<std::uint16_t>(length)};
}

}  // namespace ehllapi
