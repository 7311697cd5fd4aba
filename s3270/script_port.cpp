#include "s3270/script_port.h"

#include "platform/local_socket.h"
#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "s3270/host_name.h"

namespace s3270 {

std::optional<ScriptPortAddress> parseScriptPort(std::string_view text) {
  ScriptPortAddress address;
  if (text.starts_with("unix:")) {
    if (text.size() == 5) return std::nullopt;
    address.path = std::string(text.substr(5));
    return address;
  }
  std::string_view port = text;
  if (size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    std::string_view host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
      host = host.substr(1, host.size() - 2);
    if (host.empty()) return std::nullopt;
    address.host = std::string(host);
    port = text.substr(colon + 1);
  }
  std::optional<uint16_t> number = parsePort(port);
  if (!number) return std::nullopt;
  address.port = *number;
  return address;
}

ScriptListener listenForScripts(const ScriptPortAddress& address) {
  platform::SocketResult r = address.path.empty() ? platform::listenTcp(address.host, address.port)
                                                  : platform::listenLocalStream(address.path);
  if (!r.ok()) return {-1, r.error.text()};
  return {r.value, ""};
}

int acceptScript(int listenFd) {
  for (;;) {
    platform::PollEntry entry{listenFd, true, false};
    if (platform::pollWait({&entry, 1}, -1).failed()) return -1;
    if (!entry.readable && !entry.hangup) continue;
    platform::SocketResult accepted = platform::acceptLocal(listenFd);
    if (accepted.value >= 0) return accepted.value;
    if (!accepted.ok()) return -1;
  }
}

}  // namespace s3270
