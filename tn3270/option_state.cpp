/*
 * Turns our requests and the peer's verbs into state changes, appending an answer only where one
 * is due. ask marks a request as pending, and receive uses that mark to tell the peer's answer,
 * which needs no reply, from a request of his own, which does.
 */
#include "tn3270/option_state.h"

#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"

namespace tn3270::telnet {
namespace {

uint8_t enableVerb(OptionSide side) {
  return side == OptionSide::Local ? kWill : kDo;
}

uint8_t disableVerb(OptionSide side) {
  return side == OptionSide::Local ? kWont : kDont;
}

}  // namespace

void OptionState::ask(OptionSide side, uint8_t option, std::vector<uint8_t>& out) {
  Entry& e = at(side, option);
  if (e.on || e.asked) return;
  e.asked = true;
  appendNegotiation(out, enableVerb(side), option);
}

void OptionState::turnOff(OptionSide side, uint8_t option, std::vector<uint8_t>& out) {
  Entry& e = at(side, option);
  // Cleared even when the option is off, so a late agreement from the peer is treated as his own
  // request and decided by accept.
  e.asked = false;
  if (!e.on) return;
  e.on = false;
  appendNegotiation(out, disableVerb(side), option);
}

OptionChange OptionState::receive(uint8_t verb, uint8_t option, bool accept,
                                  std::vector<uint8_t>& out) {
  if (verb != kDo && verb != kDont && verb != kWill && verb != kWont) return OptionChange::None;
  // The peer's DO and DONT are about our side; his WILL and WONT about his.
  OptionSide side = verb == kDo || verb == kDont ? OptionSide::Local : OptionSide::Peer;
  Entry& e = at(side, option);
  if (verb == kDo || verb == kWill) {
    if (e.on) return OptionChange::None;
    if (e.asked) {
      // The answer to our request: agreed, nothing to say.
      e.asked = false;
      e.on = true;
      return OptionChange::Enabled;
    }
    // The option stays off, so a repeat of the request is refused again.
    if (!accept) {
      appendNegotiation(out, disableVerb(side), option);
      return OptionChange::None;
    }
    e.on = true;
    appendNegotiation(out, enableVerb(side), option);
    return OptionChange::Enabled;
  }
  bool wasOn = e.on;
  bool wasAsked = e.asked;
  // An option that was only asked for ends as Declined, with no bytes sent.
  e.on = e.asked = false;
  if (wasOn) {
    appendNegotiation(out, disableVerb(side), option);
    return OptionChange::Disabled;
  }
  return wasAsked ? OptionChange::Declined : OptionChange::None;
}

}  // namespace tn3270::telnet
