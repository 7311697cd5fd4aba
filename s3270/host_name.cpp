#include "s3270/host_name.h"

#include <cctype>

namespace s3270 {

std::optional<uint16_t> parsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::optional<HostName> parseHostName(std::string_view text, uint16_t defaultPort,
                                      std::string* error, bool* syntax) {
  const std::string whole(text);
  auto syntaxError = [&](const char* reason) -> std::optional<HostName> {
    *error = "Hostname syntax error in '" + whole + "': " + reason;
    if (syntax != nullptr) *syntax = true;
    return std::nullopt;
  };
  if (whole.find_first_of(" \t") != std::string::npos) return syntaxError("contains whitespace");
  HostName name;
  name.port = defaultPort;
  if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') {
    name.session = text[0];
    name.host = std::string(text);
    return name;
  }
  if (text == "demo:") {
    name.demo = true;
    name.host = "demo";
    return name;
  }
  // One-letter prefixes, each followed by a colon.
  while (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    char prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (prefix == 'L') {
      name.tls = true;
    } else if (prefix == 'N') {
      name.tn3270e = false;
    } else if (prefix == 'S') {
      name.extended = false;
    } else if (prefix == 'Y') {
      name.startTls = false;
    } else if (prefix != 'B') {
      *error = std::string("Unsupported host prefix '") + text[0] + ":'";
      return std::nullopt;
    }
    text.remove_prefix(2);
  }
  if (size_t at = text.find('@'); at != std::string_view::npos) {
    name.lu = std::string(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  std::string_view port;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return syntaxError("missing ']'");
    name.host = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') {
        *error = "Invalid host name";
        return std::nullopt;
      }
      port = rest.substr(1);
    }
  } else if (size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    name.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
  } else {
    name.host = std::string(text);
  }
  if (name.host.empty()) return syntaxError("empty hostname");
  if (!text.empty() && text.back() == ':') return syntaxError("empty port");
  if (!port.empty()) {
    std::optional<uint16_t> number = parsePort(port);
    if (!number) {
      *error = "Invalid port '" + std::string(port) + "'";
      return std::nullopt;
    }
    name.port = *number;
  }
  return name;
}

}  // namespace s3270
