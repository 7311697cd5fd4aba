#include "demohost/start_tls_refusal.h"

#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"

namespace demohost {

namespace telnet = tn3270::telnet;

size_t StartTlsRefusal::filter(std::span<const uint8_t> fromHost, std::vector<uint8_t>& toClient,
                               std::vector<uint8_t>& toHost) {
  size_t refused = 0;
  for (uint8_t b : fromHost) {
    switch (state_) {
      case State::Data:
        if (b == telnet::kIac) {
          state_ = State::Iac;
          continue;  // held until the next byte says what it starts
        }
        break;
      case State::Iac:
        if (b == telnet::kDo) {
          state_ = State::Do;
          continue;
        }
        toClient.push_back(telnet::kIac);
        state_ = b == telnet::kSb ? State::Sb : State::Data;
        break;
      case State::Do:
        state_ = State::Data;
        if (b == telnet::kOptStartTls) {
          telnet::appendNegotiation(toHost, telnet::kWont, b);
          ++refused;
          continue;
        }
        toClient.push_back(telnet::kIac);
        toClient.push_back(telnet::kDo);
        break;
      case State::Sb:
        if (b == telnet::kIac) state_ = State::SbIac;
        break;
      case State::SbIac:
        state_ = b == telnet::kSe ? State::Data : State::Sb;
        break;
    }
    toClient.push_back(b);
  }
  return refused;
}

}  // namespace demohost
