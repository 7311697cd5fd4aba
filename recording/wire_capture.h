// Both directions of one TN3270 connection, as they went over the wire, cut into a recording's
// lines: each telnet command, negotiation or subnegotiation a line of its own, each record
// (up to IAC EOR) a line with its TN3270E header split off once both sides agreed TN3270E.
// Along the way it learns the recording's header: the terminal type, the LU, TN3270E and its
// functions. It does no I/O and masks nothing (the writer masks): the bytes come in any
// chunking, from a relay, a session's socket or an imported trace.
//
//   WireCapture c;
//   c.fromHost(bytes, offsetMs);
//   c.toHost(answer, offsetMs);
//   if (c.negotiated()) for (RecordLine& l : c.takeLines()) file << writer.line(l);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "recording/recording.h"
#include "tn3270/telnet_parser.h"

namespace recording {

class WireCapture {
 public:
  void fromHost(std::span<const uint8_t> bytes, uint64_t offsetMs);
  void toHost(std::span<const uint8_t> bytes, uint64_t offsetMs);

  // The header fields learnt so far; its lines are those not taken yet.
  const Recording& recording() const { return recording_; }
  // The first 3270 record has gone: the header is what the session negotiated.
  bool negotiated() const { return negotiated_; }
  std::vector<RecordLine> takeLines();

 private:
  void take(bool host, std::span<const uint8_t> bytes, uint64_t offsetMs);
  void learn(bool host, const tn3270::telnet::Event& e);

  tn3270::telnet::Parser hostParser_, clientParser_;
  std::vector<tn3270::telnet::Event> events_;
  bool hostWantsTn3270e_ = false;    // the host said DO TN3270E
  bool clientWantsTn3270e_ = false;  // the terminal said WILL TN3270E
  bool negotiated_ = false;
  Recording recording_;
};

// All that was captured as one recording, the contents of the fields the terminal sent from
// non-display fields replaced by marks, as a recording without secrets keeps them.
Recording maskedRecording(WireCapture& capture);

// "BIND-IMAGE", "RESPONSES", ...: the name of a TN3270E function as the header writes it, or
// its number.
std::string functionName(uint8_t function);

}  // namespace recording
