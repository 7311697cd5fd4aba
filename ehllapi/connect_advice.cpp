#include "ehllapi/connect_advice.h"

#include <cstdio>

namespace ehllapi {

namespace {

constexpr unsigned char kTelnetIac = 0xFF;

std::string address(const tn3270::Target& target) {
  const bool literal6 = target.host.find(':') != std::string::npos;
  return (literal6 ? "[" + target.host + "]" : target.host) + ":" + std::to_string(target.port);
}

// The bytes as a user can read them: printable ASCII as it is, the rest as \xNN, up to the
// end of the first line.
std::string shown(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r' || byte == '\n') break;
    if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

}  // namespace

std::string noTn3270Advice(const tn3270::Target& target, std::string_view firstBytes) {
  const std::string where = address(target);
  if (firstBytes.empty()) {
    if (target.tls) return "nothing came back over TLS: is " + where + " a TN3270 port?";
    return "nothing came back: if " + where + " is a TLS port, use tn3270s://" + where;
  }
  if (static_cast<unsigned char>(firstBytes[0]) == kTelnetIac)
    return "the host negotiated Telnet but not TN3270: is " + where + " a TN3270 port?";
  return "the host sent \"" + shown(firstBytes) + "\": " + where +
         " is not a TN3270 port; check the port of the session's line";
}

}  // namespace ehllapi
