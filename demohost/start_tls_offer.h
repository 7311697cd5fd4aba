// The host's side of START_TLS (Telnet option 46) on a plain port: it asks DO START_TLS
// before any other negotiation. A client that agrees (WILL) is told FOLLOWS; once the client's
// own FOLLOWS has come too (before or after ours), the connection must turn TLS and
// negotiation starts inside it. A client that refuses goes on in the clear. Pure: events in,
// bytes out.
//
//   StartTlsOffer offer;
//   offer.begin(out);                       // IAC DO START_TLS
//   offer.handle(event, out);               // for each negotiation event while undecided
//   if (offer.state() == StartTlsOffer::State::Due) ...   // send out, then the TLS handshake
#pragma once

#include <cstdint>
#include <vector>

#include "tn3270/telnet_parser.h"

namespace demohost {

class StartTlsOffer {
 public:
  enum class State {
    Offered,   // waiting for the client's answer
    Agreed,    // the client said WILL, we said FOLLOWS; its FOLLOWS is still to come
    Due,       // both FOLLOWS exchanged: TLS next
    Declined,  // the client refused or went on without it: negotiation in the clear
  };

  void begin(std::vector<uint8_t>& out);
  void handle(const tn3270::telnet::Event& event, std::vector<uint8_t>& out);
  State state() const { return state_; }
  bool undecided() const { return state_ == State::Offered || state_ == State::Agreed; }

 private:
  State state_ = State::Offered;
  bool clientFollows_ = false;
};

}  // namespace demohost
