// Where -scriptport listens for script connections: [ADDR:]PORT on TCP (ADDR 127.0.0.1 when
// left out, so that only this machine reaches it unless the user names another address), or
// unix:PATH, a socket file only its owner may connect to. The listener takes one connection at
// a time; the next waits until the one before it has closed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace s3270 {

struct ScriptPortAddress {
  std::string path;  // unix:PATH; empty for TCP
  std::string host = "127.0.0.1";
  uint16_t port = 0;
};

// Nothing for a value that is neither form.
std::optional<ScriptPortAddress> parseScriptPort(std::string_view text);

// A listener bound to an address; -1 and the reason when it cannot be made.
struct ScriptListener {
  int fd = -1;
  std::string error;
};
ScriptListener listenForScripts(const ScriptPortAddress& address);

// Waits for the next connection; -1 when the listener failed.
int acceptScript(int listenFd);

}  // namespace s3270
