// Telnet option bookkeeping for one connection, for either end (RFC 1143 in its simple form):
// per option and per side, whether it is on and whether we asked for it. A request is
// answered only when it changes the option's state, so two peers never loop.
//
//   OptionState options;
//   options.ask(OptionSide::Peer, kOptBinary, out);                 // IAC DO BINARY
//   OptionChange c = options.receive(kWill, kOptBinary, true, out);  // no answer: he agreed
//   if (c == OptionChange::Enabled) ...
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tn3270::telnet {

// Our side of an option (WILL/WONT from us, DO/DONT from the peer) or the peer's side.
enum class OptionSide : uint8_t { Local, Peer };

enum class OptionChange : uint8_t {
  None,      // no change (a repeat, or a request we refused)
  Enabled,   // the option came on
  Disabled,  // the option was on and went off
  Declined,  // the peer turned down what we asked for
};

class OptionState {
 public:
  bool on(OptionSide side, uint8_t option) const { return at(side, option).on; }

  // Asks the peer to turn the option on (DO for his side, WILL for ours), unless it is on or
  // asked for already.
  void ask(OptionSide side, uint8_t option, std::vector<uint8_t>& out);
  // Turns our side or his off on our own initiative (WONT or DONT), when it is on.
  void turnOff(OptionSide side, uint8_t option, std::vector<uint8_t>& out);
  // A DO, DONT, WILL or WONT from the peer. `accept` says whether we agree when the peer asks
  // for an option that is off and that we did not ask for; the answer, if any, goes to out.
  OptionChange receive(uint8_t verb, uint8_t option, bool accept, std::vector<uint8_t>& out);

 private:
  struct Entry {
    bool on = false;
    bool asked = false;
  };
  Entry& at(OptionSide side, uint8_t option) { return entries_[std::size_t(side)][option]; }
  const Entry& at(OptionSide side, uint8_t option) const {
    return entries_[std::size_t(side)][option];
  }

  std::array<std::array<Entry, 256>, 2> entries_{};
};

}  // namespace tn3270::telnet
