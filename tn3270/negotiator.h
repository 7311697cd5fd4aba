// The client's Telnet and TN3270E negotiation policy: which options it takes (one table),
// what it answers, and the mode that results. Pure: events in, bytes to send out.
// One Negotiator serves one connection.
//
// It answers only requests that change an option's state (OptionState), so two peers never
// loop; an unknown DO gets WONT and an unknown WILL gets DONT. DO TIMING-MARK is
// answered every time (WONT, as x3270 does), which is what keeps z/OS from dropping an idle
// session. TN3270E (unless turned off): DEVICE-TYPE REQUEST with CONNECT when an LU is
// set, FUNCTIONS BIND-IMAGE RESPONSES SYSREQ, any subset the host counter-proposes. A REJECT
// that is about the LU name asks for the next LU of the list in a new REQUEST; any other
// REJECT, or one for the last name, makes it refuse TN3270E (WONT) so the host falls back to
// classic TN3270, where the LU travels as "type@LU" in TERMINAL-TYPE. START_TLS on a plain
// connection: WILL, then FOLLOWS at once (as x3270 does); the host's FOLLOWS makes tlsDue() true.
// Under starttls=require the host's DO START_TLS and FOLLOWS are all that is taken before TLS:
// any other negotiation, subnegotiation or text ends the connection (failure()) unanswered,
// so that a host or a man in the middle cannot keep the session in the clear. Under
// starttls=yes a host that offers START_TLS and goes on without it is let go on, and
// tlsAbandoned() says so.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tn3270/option_state.h"
#include "tn3270/session_options.h"

namespace tn3270 {

enum class NegotiatedMode : uint8_t { Negotiating, Tn3270, Tn3270e };

struct NegotiatorConfig {
  std::string terminalType;      // classic TN3270, e.g. "IBM-3279-2-E"
  std::string deviceType;        // TN3270E, e.g. "IBM-3278-2-E"
  std::vector<std::string> lus;  // LU names to try in order; none: the host's choice
  bool tn3270e = true;           // false: DO TN3270E is answered WONT
  StartTls startTls = StartTls::Accept;
  bool tls = false;  // the connection is TLS already: START_TLS is refused
};

// An LU name the host would not give, and how it said so.
struct LuRefusal {
  std::string name;
  std::string reason;  // "DEVICE-IN-USE", "INV-NAME", ... or what the host did
};

// The option table: name and whether the client enables it on its side (WILL) and accepts
// it on the host's side (DO).
struct OptionRow {
  uint8_t option;
  const char* name;
  bool local;
  bool remote;
};
const OptionRow* findOption(uint8_t option);
const char* optionName(uint8_t option);  // "BINARY", ..., or "?" when unknown
const char* verbName(uint8_t verb);      // "WILL", "WONT", "DO", "DONT", or "?"

class Negotiator {
 public:
  explicit Negotiator(NegotiatorConfig config);

  void onNegotiation(uint8_t verb, uint8_t option, std::vector<uint8_t>& out);
  void onSubnegotiation(uint8_t option, std::span<const uint8_t> data, std::vector<uint8_t>& out);
  // The host sent NVT text (bytes outside any negotiation before 3270 mode).
  void onText();

  NegotiatedMode mode() const;
  bool functionAgreed(uint8_t function) const;
  bool optionOn(telnet::OptionSide side, uint8_t option) const { return options_.on(side, option); }
  const std::string& deviceType() const { return agreedType_; }
  const std::string& luName() const { return luName_; }
  // The LU of the list asked for last (empty before any, or without a list), and the index
  // of that name in the list.
  const std::string& luAsked() const { return luAsked_; }
  size_t luIndex() const { return luIndex_; }
  // The names the host rejected on this connection, in order.
  const std::vector<LuRefusal>& luRefusals() const { return luRefusals_; }
  // Set when the host refused the TN3270E device type (text for the trace).
  const std::string& rejection() const { return rejection_; }
  // The host said START_TLS FOLLOWS after we agreed: the connection must turn TLS before
  // another byte is read, and negotiation then starts again inside it.
  bool tlsDue() const { return tlsDue_; }
  // Why the connection cannot go on (starttls=require and the host did anything but start
  // TLS); empty while it can. Nothing is answered once it is set.
  const std::string& failure() const { return failure_; }
  // starttls=yes on a plain connection: the host offered START_TLS and then went on in the
  // clear without it (it withdrew the offer with DONT, or reached 3270 mode without FOLLOWS).
  // The session is not secure although the host offered that it be.
  bool tlsAbandoned() const;

 private:
  void onTn3270e(std::span<const uint8_t> data, std::vector<uint8_t>& out);
  void sendTn3270e(std::vector<uint8_t>& out, std::vector<uint8_t> body);
  void requestDevice(std::vector<uint8_t>& out);
  void onReject(std::span<const uint8_t> d, std::vector<uint8_t>& out);
  // starttls=require on a plain connection: only the START_TLS exchange is taken.
  bool tlsRequiredFirst() const;
  // Ends the connection under starttls=require; `what` is what the host did after its offer.
  void notStarted(const std::string& what);

  NegotiatorConfig config_;
  telnet::OptionState options_;
  bool functionsDone_ = false;
  std::vector<uint8_t> functions_;
  std::string agreedType_;
  std::string luName_;
  size_t luIndex_ = 0;
  std::string luAsked_;
  std::vector<LuRefusal> luRefusals_;
  std::string rejection_;
  bool tlsOffered_ = false;
  bool tlsWithdrawn_ = false;  // the host turned our START_TLS off (DONT) after its offer
  bool tlsDue_ = false;
  std::string failure_;
};

}  // namespace tn3270
