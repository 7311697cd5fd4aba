/*
 * Reaches Due whichever message comes first: WILL then FOLLOWS passes through Agreed, while an
 * early FOLLOWS is remembered in clientFollows_ and lets the later WILL go straight to Due. Due
 * and Declined are final, and handle ignores events after them.
 */
#include "demohost/start_tls_offer.h"

#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"

namespace demohost {

namespace tn = tn3270::telnet;

void StartTlsOffer::begin(std::vector<uint8_t>& out) {
  tn::appendNegotiation(out, tn::kDo, tn::kOptStartTls);
}

void StartTlsOffer::handle(const tn::Event& e, std::vector<uint8_t>& out) {
  if (!undecided()) return;
  if (e.kind == tn::Event::Kind::Negotiation && e.option == tn::kOptStartTls) {
    if (e.command == tn::kWill && state_ == State::Offered) {
      const uint8_t follows[] = {tn::kStartTlsFollows};
      tn::appendSubnegotiation(out, tn::kOptStartTls, follows);
      state_ = clientFollows_ ? State::Due : State::Agreed;
    } else if (e.command == tn::kWont) {
      // WONT ends the offer even after a WILL. A repeated WILL falls through both branches and
      // changes nothing.
      state_ = State::Declined;
    }
    return;
  }
  if (e.kind == tn::Event::Kind::Subnegotiation && e.option == tn::kOptStartTls &&
      !e.data.empty() && e.data[0] == tn::kStartTlsFollows) {
    clientFollows_ = true;
    if (state_ == State::Agreed) state_ = State::Due;
    return;
  }
  // A client that negotiates something else first has not taken the offer.
  if (e.kind == tn::Event::Kind::Negotiation || e.kind == tn::Event::Kind::Subnegotiation)
    state_ = State::Declined;
}

}  // namespace demohost
