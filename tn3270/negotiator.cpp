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
    OptionRow{kOptStartTls, "START_TLS", false, false},  // TLS is direct (tn3270s://) only
};

constexpr uint8_t kWanted[] = {kFunctionBindImage, kFunctionResponses, kFunctionSysReq};

bool wanted(uint8_t f) {
  return std::find(std::begin(kWanted), std::end(kWanted), f) != std::end(kWanted);
}

void appendText(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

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

Negotiator::Negotiator(NegotiatorConfig config) : config_(std::move(config)) {}

void Negotiator::onNegotiation(uint8_t verb, uint8_t option, std::vector<uint8_t>& out) {
  const OptionRow* row = findOption(option);
  switch (verb) {
    case kDo:
      if (option == kOptTimingMark) {
        appendNegotiation(out, kWont, option);
      } else if (!mine_[option]) {
        // After the host refused our device type, TN3270E stays off: no second round.
        bool ok = row && row->local && !(option == kOptTn3270e && !rejection_.empty());
        mine_[option] = ok;
        appendNegotiation(out, ok ? kWill : kWont, option);
      }
      break;
    case kDont:
      if (mine_[option]) {
        mine_[option] = false;
        appendNegotiation(out, kWont, option);
        if (option == kOptTn3270e) functionsDone_ = false;
      }
      break;
    case kWill:
      if (!his_[option]) {
        bool ok = row && row->remote;
        his_[option] = ok;
        appendNegotiation(out, ok ? kDo : kDont, option);
      }
      break;
    case kWont:
      if (his_[option]) {
        his_[option] = false;
        appendNegotiation(out, kDont, option);
      }
      break;
    default:
      break;
  }
}

void Negotiator::onSubnegotiation(uint8_t option, std::span<const uint8_t> data,
                                  std::vector<uint8_t>& out) {
  if (option == kOptTerminalType && mine_[kOptTerminalType] && !data.empty() &&
      data[0] == kTtypeSend) {
    std::vector<uint8_t> body{kTtypeIs};
    appendText(body, config_.terminalType);
    if (!config_.lu.empty()) appendText(body, "@" + config_.lu);
    appendSubnegotiation(out, kOptTerminalType, body);
    agreedType_ = config_.terminalType;
    if (!config_.lu.empty()) luName_ = config_.lu;
    return;
  }
  if (option == kOptTn3270e && mine_[kOptTn3270e]) onTn3270e(data, out);
}

void Negotiator::sendTn3270e(std::vector<uint8_t>& out, std::vector<uint8_t> body) {
  appendSubnegotiation(out, kOptTn3270e, body);
}

void Negotiator::onTn3270e(std::span<const uint8_t> d, std::vector<uint8_t>& out) {
  if (d.size() >= 2 && d[0] == kSend && d[1] == kDeviceType) {
    std::vector<uint8_t> body{kDeviceType, kRequest};
    appendText(body, config_.deviceType);
    if (!config_.lu.empty()) {
      body.push_back(kConnect);
      appendText(body, config_.lu);
    }
    sendTn3270e(out, std::move(body));
    return;
  }
  if (d.size() >= 2 && d[0] == kDeviceType && d[1] == kIs) {
    auto rest = d.subspan(2);
    auto connect = std::find(rest.begin(), rest.end(), kConnect);
    agreedType_.assign(rest.begin(), connect);
    if (connect != rest.end()) luName_.assign(connect + 1, rest.end());
    sendTn3270e(out, {kFunctions, kRequest, kWanted[0], kWanted[1], kWanted[2]});
    return;
  }
  if (d.size() >= 2 && d[0] == kDeviceType && d[1] == kReject) {
    rejection_ = "TN3270E device type refused";
    if (d.size() >= 4 && d[2] == kReason) rejection_ += " (reason " + std::to_string(d[3]) + ")";
    // Give up TN3270E; the host goes on with classic TN3270.
    mine_[kOptTn3270e] = false;
    appendNegotiation(out, kWont, kOptTn3270e);
    return;
  }
  if (d.size() >= 2 && d[0] == kFunctions && d[1] == kIs) {
    functions_.assign(d.begin() + 2, d.end());
    functionsDone_ = true;
    return;
  }
  if (d.size() >= 2 && d[0] == kFunctions && d[1] == kRequest) {
    std::vector<uint8_t> asked(d.begin() + 2, d.end());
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

NegotiatedMode Negotiator::mode() const {
  if (mine_[kOptTn3270e] && functionsDone_) return NegotiatedMode::Tn3270e;
  if (mine_[kOptBinary] && his_[kOptBinary] && mine_[kOptEor] && his_[kOptEor] &&
      !mine_[kOptTn3270e]) {
    return NegotiatedMode::Tn3270;
  }
  return NegotiatedMode::Negotiating;
}

bool Negotiator::functionAgreed(uint8_t function) const {
  return functionsDone_ &&
         std::find(functions_.begin(), functions_.end(), function) != functions_.end();
}

}  // namespace tn3270
