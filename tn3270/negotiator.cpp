#include "tn3270/negotiator.h"

#include <algorithm>
#include <array>

#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"
#include "tn3270/tn3270e_codes.h"

namespace tn3270 {

using namespace telnet;
using namespace tn3270e;

namespace {

// A row with false in both columns is refused just like an option with no row, but optionName can
// still name it.
constexpr std::array kOptions{
    OptionRow{kOptBinary, "BINARY", true, true},
    OptionRow{kOptEcho, "ECHO", false, false},
    OptionRow{kOptSga, "SUPPRESS-GO-AHEAD", false, false},
    OptionRow{kOptTimingMark, "TIMING-MARK", false, false},  // answered apart, below
    OptionRow{kOptTerminalType, "TERMINAL-TYPE", true, false},
    OptionRow{kOptEor, "END-OF-RECORD", true, true},
    OptionRow{0x1F, "NAWS", false, false},
    OptionRow{0x27, "NEW-ENVIRON", false, false},
    OptionRow{kOptTn3270e, "TN3270E", true, false},
    OptionRow{kOptStartTls, "START_TLS", true, false},  // unless refused or TLS already
};

// The functions request in onTn3270e lists these entries by index, so an entry added here is not
// requested until that line names it too.
constexpr uint8_t kWanted[] = {kFunctionBindImage, kFunctionResponses, kFunctionSysReq};

bool wanted(uint8_t f) {
  return std::find(std::begin(kWanted), std::end(kWanted), f) != std::end(kWanted);
}

// DEVICE-TYPE REJECT reasons; those about the name make the next LU of the list worth a try.
struct RejectReason {
  uint8_t code;
  const char* name;
  bool aboutTheName;
};
constexpr RejectReason kRejectReasons[] = {
    {kReasonConnPartner, "CONN-PARTNER", true},
    {kReasonDeviceInUse, "DEVICE-IN-USE", true},
    {kReasonInvAssociate, "INV-ASSOCIATE", false},
    {kReasonInvName, "INV-NAME", true},
    {kReasonInvDeviceType, "INV-DEVICE-TYPE", false},
    {kReasonTypeNameError, "TYPE-NAME-ERROR", true},
    {kReasonUnknownError, "UNKNOWN-ERROR", true},
    {kReasonUnsupportedReq, "UNSUPPORTED-REQ", false},
};

// Null for a code outside the table; onReject then reports the bare number and does not try
// another LU.
const RejectReason* findReason(uint8_t code) {
  for (const RejectReason& r : kRejectReasons) {
    if (r.code == code) return &r;
  }
  return nullptr;
}

void appendText(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

const char* verbName(uint8_t verb) {
  switch (verb) {
    case kWill:
      return "WILL";
    case kWont:
      return "WONT";
    case kDo:
      return "DO";
    case kDont:
      return "DONT";
    default:
      return "?";
  }
}

const OptionRow* findOption(uint8_t option) {
  for (const OptionRow& row : kOptions) {
    if (row.option == option) return &row;
  }
  return nullptr;
}

const char* optionName(uint8_t option) {
  const OptionRow* row = findOption(option);
  return row ? row->name : "?";
}

namespace {

// The option's name for a message, or its number when the table does not know it.
std::string optionWords(uint8_t option) {
  const OptionRow* row = findOption(option);
  return row ? row->name : "option " + std::to_string(option);
}

}  // namespace

Negotiator::Negotiator(NegotiatorConfig config) : config_(std::move(config)) {}

bool Negotiator::tlsRequiredFirst() const {
  return config_.startTls == StartTls::Require && !config_.tls;
}

void Negotiator::notStarted(const std::string& what) {
  failure_ = "TLS was required (starttls=require) and not started: the host " +
             (tlsOffered_ ? what : std::string("did not offer START_TLS"));
}

void Negotiator::onNegotiation(uint8_t verb, uint8_t option, std::vector<uint8_t>& out) {
  if (!failure_.empty()) return;
  if (option == kOptStartTls && verb == kDo) tlsOffered_ = true;
  // Under starttls=require the host's DO START_TLS is all that is answered in the clear.
  if (tlsRequiredFirst() && (option != kOptStartTls || verb != kDo)) {
    notStarted(option == kOptStartTls && verb == kDont
                   ? "withdrew its offer (DONT START_TLS)"
                   : std::string("went on with ") + verbName(verb) + " " + optionWords(option));
    return;
  }
  if (verb == kDo && option == kOptTimingMark) {
    appendNegotiation(out, kWont, option);
    return;
  }
  const OptionRow* row = findOption(option);
  bool plain = !config_.tls && config_.startTls != StartTls::Refuse;
  // After the host refused our device type, TN3270E stays off: no second round.
  bool tn3270e = config_.tn3270e && rejection_.empty();
  bool accept = verb == kDo ? row && row->local && (option != kOptTn3270e || tn3270e) &&
                                  (option != kOptStartTls || plain)
                            : row && row->remote;
  OptionChange change = options_.receive(verb, option, accept, out);
  if (verb == kDont && change == OptionChange::Disabled && option == kOptTn3270e)
    functionsDone_ = false;
  if (option == kOptStartTls && change == OptionChange::Enabled) {
    const uint8_t follows[] = {kStartTlsFollows};
    appendSubnegotiation(out, kOptStartTls, follows);
  }
  if (option == kOptStartTls && change == OptionChange::Disabled) tlsWithdrawn_ = true;
}

void Negotiator::onText() {
  if (failure_.empty() && tlsRequiredFirst()) notStarted("went on with NVT text");
}

bool Negotiator::tlsAbandoned() const {
  return config_.startTls == StartTls::Accept && !config_.tls && tlsOffered_ && !tlsDue_ &&
         (tlsWithdrawn_ || mode() != NegotiatedMode::Negotiating);
}

void Negotiator::onSubnegotiation(uint8_t option, std::span<const uint8_t> data,
                                  std::vector<uint8_t>& out) {
  if (!failure_.empty()) return;
  const bool follows = option == kOptStartTls && options_.on(OptionSide::Local, kOptStartTls) &&
                       !data.empty() && data[0] == kStartTlsFollows;
  if (tlsRequiredFirst() && !follows) {
    notStarted("went on with SB " + optionWords(option));
    return;
  }
  if (option == kOptTerminalType && options_.on(OptionSide::Local, kOptTerminalType) &&
      !data.empty() && data[0] == kTtypeSend) {
    std::vector<uint8_t> body{kTtypeIs};
    appendText(body, config_.terminalType);
    if (luIndex_ < config_.lus.size()) {
      luAsked_ = config_.lus[luIndex_];
      luName_ = luAsked_;
      appendText(body, "@" + luAsked_);
    }
    appendSubnegotiation(out, kOptTerminalType, body);
    agreedType_ = config_.terminalType;
    return;
  }
  if (option == kOptTn3270e && options_.on(OptionSide::Local, kOptTn3270e)) onTn3270e(data, out);
  if (follows) tlsDue_ = true;
}

void Negotiator::sendTn3270e(std::vector<uint8_t>& out, std::vector<uint8_t> body) {
  appendSubnegotiation(out, kOptTn3270e, body);
}

// Called for the host's SEND and again by onReject for the next name. Without a list CONNECT is
// left out and luAsked_ stays empty, which tells onReject that there is no name to replace.
void Negotiator::requestDevice(std::vector<uint8_t>& out) {
  std::vector<uint8_t> body{kDeviceType, kRequest};
  appendText(body, config_.deviceType);
  if (luIndex_ < config_.lus.size()) {
    luAsked_ = config_.lus[luIndex_];
    body.push_back(kConnect);
    appendText(body, luAsked_);
  }
  sendTn3270e(out, std::move(body));
}

void Negotiator::onReject(std::span<const uint8_t> d, std::vector<uint8_t>& out) {
  // The reason code is the fourth byte, after DEVICE-TYPE, REJECT and REASON; a shorter message
  // counts as giving no reason.
  const RejectReason* reason = d.size() >= 4 && d[2] == kReason ? findReason(d[3]) : nullptr;
  std::string reasonText = reason                             ? reason->name
                           : d.size() >= 4 && d[2] == kReason ? "reason " + std::to_string(d[3])
                                                              : "no reason given";
  if (!luAsked_.empty()) luRefusals_.push_back({luAsked_, reasonText});
  // A name the host will not give: the next one of the list, in the same negotiation.
  if (!luAsked_.empty() && reason && reason->aboutTheName && luIndex_ + 1 < config_.lus.size()) {
    ++luIndex_;
    requestDevice(out);
    return;
  }
  rejection_ = "TN3270E device type refused";
  if (d.size() >= 4 && d[2] == kReason) rejection_ += " (reason " + std::to_string(d[3]) + ")";
  // Give up TN3270E; the host goes on with classic TN3270.
  options_.turnOff(OptionSide::Local, kOptTn3270e, out);
}

void Negotiator::onTn3270e(std::span<const uint8_t> d, std::vector<uint8_t>& out) {
  if (d.size() >= 2 && d[0] == kSend && d[1] == kDeviceType) {
    requestDevice(out);
    return;
  }
  if (d.size() >= 2 && d[0] == kDeviceType && d[1] == kIs) {
    auto rest = d.subspan(2);
    // Without CONNECT the search ends at rest.end(): all of the rest is the type, and luName_
    // keeps its earlier value.
    auto connect = std::find(rest.begin(), rest.end(), kConnect);
    agreedType_.assign(rest.begin(), connect);
    if (connect != rest.end()) luName_.assign(connect + 1, rest.end());
    sendTn3270e(out, {kFunctions, kRequest, kWanted[0], kWanted[1], kWanted[2]});
    return;
  }
  if (d.size() >= 2 && d[0] == kDeviceType && d[1] == kReject) {
    onReject(d, out);
    return;
  }
  // The host's IS settles the functions with the list it carries, even an empty one.
  if (d.size() >= 2 && d[0] == kFunctions && d[1] == kIs) {
    functions_.assign(d.begin() + 2, d.end());
    functionsDone_ = true;
    return;
  }
  if (d.size() >= 2 && d[0] == kFunctions && d[1] == kRequest) {
    std::vector<uint8_t> asked(d.begin() + 2, d.end());
    // An empty request also passes all_of and is accepted with an empty IS. When some code is not
    // wanted, the answer is a new REQUEST with the wanted ones only, and functionsDone_ is left as
    // it was until the host replies.
    bool subset = std::all_of(asked.begin(), asked.end(), wanted);
    if (subset) {
      functions_ = asked;
      functionsDone_ = true;
      std::vector<uint8_t> body{kFunctions, kIs};
      body.insert(body.end(), asked.begin(), asked.end());
      sendTn3270e(out, std::move(body));
    } else {
      std::vector<uint8_t> body{kFunctions, kRequest};
      for (uint8_t f : asked) {
        if (wanted(f)) body.push_back(f);
      }
      sendTn3270e(out, std::move(body));
    }
  }
}

// Worked out afresh from the option state on each call. Classic mode needs BINARY and EOR on in
// both directions and TN3270E off; while TN3270E is on with its functions open, the result is
// Negotiating even if both are on.
NegotiatedMode Negotiator::mode() const {
  auto both = [this](uint8_t option) {
    return options_.on(OptionSide::Local, option) && options_.on(OptionSide::Peer, option);
  };
  bool tn3270e = options_.on(OptionSide::Local, kOptTn3270e);
  if (tn3270e && functionsDone_) return NegotiatedMode::Tn3270e;
  if (both(kOptBinary) && both(kOptEor) && !tn3270e) {
    return NegotiatedMode::Tn3270;
  }
  return NegotiatedMode::Negotiating;
}

bool Negotiator::functionAgreed(uint8_t function) const {
  return functionsDone_ &&
         std::find(functions_.begin(), functions_.end(), function) != functions_.end();
}

}  // namespace tn3270
