// The relay's answer to a host that offers START_TLS (Telnet option 46): passed on, the offer
// would let the client and the host turn TLS end to end through the relay, which then records
// nothing readable. So the offer is taken out of what goes to the client, and the relay
// refuses it itself (IAC WONT START_TLS); the session goes on in the clear, as with a client
// that refuses. The host's bytes come in any chunking; a subnegotiation is passed whole.
//
//   StartTlsRefusal refusal;
//   std::vector<uint8_t> toClient, toHost;
//   refusal.filter(fromHost, toClient, toHost);   // toHost gets IAC WONT START_TLS
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace demohost {

class StartTlsRefusal {
 public:
  // Appends the host's bytes, less any IAC DO START_TLS, to toClient, and the refusal of each
  // such offer to toHost. Returns how many offers it refused.
  size_t filter(std::span<const uint8_t> fromHost, std::vector<uint8_t>& toClient,
                std::vector<uint8_t>& toHost);

 private:
  enum class State : uint8_t { Data, Iac, Do, Sb, SbIac };
  State state_ = State::Data;
};

}  // namespace demohost
