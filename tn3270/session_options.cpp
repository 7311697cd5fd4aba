/*
 * Turns the text forms of a session's settings into values, and derives from a model the names the
 * terminal announces and its alternate screen size. The parsers cut each accepted piece off a
 * string_view and return nullopt at the first piece that does not fit. parseTarget also writes the
 * reason through error without testing the pointer, so callers must pass a real string. No state
 * is kept between calls, and results own copies of the text they were parsed from.
 */
#include "tn3270/session_options.h"

#include <charconv>

namespace tn3270 {

namespace {

// substr clamps the count, so a text shorter than the prefix compares unequal instead of being
// read past its end.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<Target> parseTarget(std::string_view url, std::string* error) {
  Target t;
  std::string_view rest;
  if (startsWith(url, "tn3270://")) {
    rest = url.substr(9);
  } else if (startsWith(url, "tn3270s://")) {
    t.tls = true;
    t.port = 992;
    rest = url.substr(10);
  } else {
    *error = "not a tn3270:// or tn3270s:// address: " + std::string(url);
    return std::nullopt;
  }
  // One closing slash is dropped; a second one stays and makes a later check fail.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view port;
  // [::1]:3270 gives host ::1 and port 3270; the brackets keep the address's own colons from being
  // taken for the port separator.
  if (startsWith(rest, "[")) {
    size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      *error = "unclosed [ in " + std::string(url);
      return std::nullopt;
    }
    t.host = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        *error = "unexpected text after ] in " + std::string(url);
        return std::nullopt;
      }
      port = rest.substr(1);
      if (port.empty()) {
        *error = "empty port in " + std::string(url);
        return std::nullopt;
      }
    }
  } else {
    size_t colon = rest.rfind(':');
    if (colon != std::string_view::npos) {
      port = rest.substr(colon + 1);
      rest = rest.substr(0, colon);
      if (port.empty()) {
        *error = "empty port in " + std::string(url);
        return std::nullopt;
      }
    }
    t.host = std::string(rest);
  }
  if (t.host.empty() || t.host.find_first_of("/@ ") != std::string::npos) {
    *error = "no valid host name in " + std::string(url);
    return std::nullopt;
  }
  if (!port.empty()) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first non-digit, so end must reach the end of the text: 23x is
    // refused, as are 0 and 65536.
    if (ec != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535) {
      *error = "invalid port in " + std::string(url);
      return std::nullopt;
    }
    t.port = static_cast<uint16_t>(value);
  }
  return t;
}

std::string Model::terminalType() const {
  std::string s = color ? "IBM-3279-" : "IBM-3278-";
  s += static_cast<char>('0' + number);
  if (extended) s += "-E";
  return s;
}

std::string Model::tn3270eDeviceType() const {
  std::string s = "IBM-3278-";
  s += static_cast<char>('0' + number);
  if (extended) s += "-E";
  return s;
}

uint16_t Model::alternateRows() const {
  switch (number) {
    case 3:
      return 32;
    case 4:
      return 43;
    case 5:
      return 27;
    default:
      return 24;
  }
}

uint16_t Model::alternateCols() const {
  return number == 5 ? 132 : 80;
}

std::vector<std::string> luNames(std::string_view list) {
  std::vector<std::string> names;
  while (!list.empty()) {
    size_t comma = list.find(',');
    names.emplace_back(list.substr(0, comma));
    // A,,B yields an empty name in the middle, but A, yields just A because the loop ends on an
    // empty rest.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return names;
}

std::optional<Model> parseModel(std::string_view text) {
  if (startsWith(text, "IBM-") || startsWith(text, "ibm-")) text.remove_prefix(4);
  Model m;
  if (startsWith(text, "3278-")) {
    m.color = false;
  } else if (!startsWith(text, "3279-")) {
    return std::nullopt;
  }
  // Both prefixes are five characters long, so 3279-4-E leaves 4-E here.
  text.remove_prefix(5);
  if (text.empty() || text[0] < '2' || text[0] > '5') return std::nullopt;
  m.number = static_cast<uint8_t>(text[0] - '0');
  text.remove_prefix(1);
  if (text.empty()) {
    m.extended = false;
  } else if (text == "-E" || text == "-e") {
    m.extended = true;
  } else {
    return std::nullopt;
  }
  return m;
}

}  // namespace tn3270
