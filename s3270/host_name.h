// The host names Connect and the command line take, as s3270 writes them:
// [L:][N:][S:][Y:][B:][LU@]host[:port], an IPv6 address in brackets, and demo: for the built-in
// demo host. L: asks for TLS, N: for classic TN3270 (no TN3270E), S: for a terminal type
// without the extended data stream, Y: for no START_TLS; B: (a BIND's screen size is kept) is
// what this engine always does. A capital letter alone names a session of the session table.
// No I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace s3270 {

struct HostName {
  char session = 0;  // A to Z: that session of the session table
  bool demo = false;
  bool tls = false;
  bool tn3270e = true;
  bool extended = true;  // the terminal type the host is told ends in -E
  bool startTls = true;  // upgrade when the host offers START_TLS
  std::string lu;
  std::string host;  // as the status line's connection field shows it
  uint16_t port = 23;
};

// defaultPort serves a name without one. On failure nothing, and the reason in *error; a name
// s3270 calls a syntax error (no host, no port after the colon, no closing bracket, a blank
// inside) has s3270's whole line there instead ("Hostname syntax error in 'LU@': empty
// hostname"), and *syntax set when given.
std::optional<HostName> parseHostName(std::string_view text, uint16_t defaultPort,
                                      std::string* error, bool* syntax = nullptr);

// A port number 1 to 65535; nothing otherwise.
std::optional<uint16_t> parsePort(std::string_view text);

}  // namespace s3270
