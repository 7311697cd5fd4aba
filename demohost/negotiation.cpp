/*
 * Runs the host's half of telnet negotiation as a state machine fed with parsed events, appending
 * replies to the caller's buffer. It starts by asking for TN3270E; if the client accepts, a device
 * type request claims an LU and an agreed function list makes the session Ready. If the client
 * refuses or withdraws TN3270E, it switches once to classic mode, where the terminal type claims
 * the LU and BINARY and END-OF-RECORD must be on in both directions. The LU stays claimed until a
 * fallback, a new device request, a failure or destruction gives it back.
 */
#include "demohost/negotiation.h"

#include <algorithm>

#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"
#include "tn3270/tn3270e_codes.h"

namespace demohost {
namespace {

namespace tn = tn3270::telnet;
using namespace tn3270::tn3270e;
constexpr auto Local = tn::OptionSide::Local;
constexpr auto Peer = tn::OptionSide::Peer;

// Function lists are answered until one side says IS; past this many rounds the client is
// not converging and the session is given up.
constexpr int kMaxFunctionRounds = 8;

bool supportedFunction(uint8_t f) {
  return f == kFunctionBindImage || f == kFunctionResponses || f == kFunctionSysReq;
}

const char* functionName(uint8_t f) {
  switch (f) {
    case kFunctionBindImage:
      return "BIND-IMAGE";
    case kFunctionResponses:
      return "RESPONSES";
    case kFunctionSysReq:
      return "SYSREQ";
  }
  return "?";
}

// Client bytes end up in failure texts and LU lookups, so anything outside printable ASCII becomes
// '?'. The range is also cut at the end of the data, so a from past the end gives an empty string.
std::string printable(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < bytes.size(); ++i) {
    uint8_t c = bytes[i];
    s.push_back(c >= 0x20 && c < 0x7F ? char(c) : '?');
  }
  return s;
}

void tn3270eSb(std::vector<uint8_t>& out, std::vector<uint8_t> body) {
  tn::appendSubnegotiation(out, tn::kOptTn3270e, body);
}

}  // namespace

ServerNegotiation::ServerNegotiation(LuPool& pool) : pool_(pool) {}

// Gives the LU back when the session ends, so the pool must outlive this object.
ServerNegotiation::~ServerNegotiation() {
  releaseLu();
}

void ServerNegotiation::releaseLu() {
  // An empty lu_ means nothing is held. Clearing it afterwards makes a second call harmless, so a
  // name that another session has since claimed is not released by mistake.
  if (!lu_.empty()) pool_.release(lu_);
  lu_.clear();
}

void ServerNegotiation::fail(std::string why) {
  // The first reason is kept. Failed is final: handle ignores events from then on.
  if (state_ == State::Failed) return;
  state_ = State::Failed;
  failure_ = std::move(why);
  releaseLu();
}

void ServerNegotiation::begin(std::vector<uint8_t>& out) {
  options_.ask(Peer, tn::kOptTn3270e, out);
}

void ServerNegotiation::startClassic(std::vector<uint8_t>& out) {
  // The switch happens once, so a repeated refusal of TN3270E cannot restart classic negotiation
  // or drop an LU claimed since.
  if (classicStarted_) return;
  classicStarted_ = true;
  mode_ = Mode::Classic;
  // An LU granted under TN3270E goes back to the pool, because classic mode claims its own once
  // the terminal type is known.
  releaseLu();
  deviceAssigned_ = false;
  options_.ask(Peer, tn::kOptTerminalType, out);
}

void ServerNegotiation::handle(const tn::Event& event, std::vector<uint8_t>& out) {
  if (state_ == State::Failed) return;
  switch (event.kind) {
    case tn::Event::Kind::Negotiation:
      negotiation(event.command, event.option, out);
      break;
    case tn::Event::Kind::Subnegotiation:
      if (event.option == tn::kOptTerminalType) {
        terminalTypeIs(event.data, out);
      } else if (event.option == tn::kOptTn3270e) {
        tn3270eSubnegotiation(event.data, out);
      }
      break;
    default:
      break;
  }
}

void ServerNegotiation::negotiation(uint8_t verb, uint8_t option, std::vector<uint8_t>& out) {
  // A timing mark is a request for a reply, not an option that stays on, so it is answered every
  // time and bypasses the option state.
  if (verb == tn::kDo && option == tn::kOptTimingMark) {
    tn::appendNegotiation(out, tn::kWill, option);
    return;
  }
  // The option state decides whether a reply is due and reports what changed; the handlers below
  // act on changes, so a repeated WILL does not send another subnegotiation.
  tn::OptionChange change = options_.receive(verb, option, accepts(verb, option), out);
  bool classicNeeds = mode_ == Mode::Classic && (option == tn::kOptBinary || option == tn::kOptEor);
  switch (verb) {
    case tn::kWill:
      if (change == tn::OptionChange::Enabled) hisOptionOn(option, out);
      return;
    case tn::kWont:
      if (change != tn::OptionChange::None)
        hisOptionOff(option, change == tn::OptionChange::Disabled, out);
      return;
    case tn::kDo:
      if (change == tn::OptionChange::Enabled) checkClassicReady();
      return;
    // DONT concerns the host's own side of the option. Classic mode needs BINARY and END-OF-RECORD
    // both ways, so losing either one ends the session.
    case tn::kDont:
      if (change != tn::OptionChange::None && classicNeeds)
        fail("client refuses to do without " +
             std::string(option == tn::kOptBinary ? "BINARY" : "END-OF-RECORD"));
      return;
  }
}

// Whether the host agrees when the client offers (WILL) or asks for (DO) an option unasked.
bool ServerNegotiation::accepts(uint8_t verb, uint8_t option) const {
  if (verb == tn::kWill) return wanted(option);
  return mode_ == Mode::Classic && terminalTypeKnown_ &&
         (option == tn::kOptBinary || option == tn::kOptEor);
}

// Options the client may offer before being asked.
bool ServerNegotiation::wanted(uint8_t option) const {
  // Once classic mode has begun, a late WILL TN3270E is declined, since mode_ never goes back.
  if (mode_ == Mode::Tn3270e) return option == tn::kOptTn3270e && !classicStarted_;
  if (option == tn::kOptTerminalType) return !terminalTypeKnown_;
  return terminalTypeKnown_ && (option == tn::kOptBinary || option == tn::kOptEor);
}

void ServerNegotiation::hisOptionOn(uint8_t option, std::vector<uint8_t>& out) {
  if (option == tn::kOptTn3270e) {
    // The client's agreement alone settles nothing; this asks it to send its device type request.
    tn3270eSb(out, {kSend, kDeviceType});
  } else if (option == tn::kOptTerminalType) {
    tn::appendSubnegotiation(out, tn::kOptTerminalType, std::vector<uint8_t>{tn::kTtypeSend});
  } else {
    checkClassicReady();
  }
}

void ServerNegotiation::hisOptionOff(uint8_t option, bool wasOn, std::vector<uint8_t>& out) {
  if (option == tn::kOptTn3270e) {
    // Refused, or given up after a reject: classic TN3270 instead.
    if (state_ == State::Ready && mode_ == Mode::Tn3270e) state_ = State::Negotiating;
    functions_ = {};
    startClassic(out);
  } else if (option == tn::kOptTerminalType && !terminalTypeKnown_) {
    // A client that turns the option off after sending its type is not failed, as the type is no
    // longer needed.
    fail("client refuses TERMINAL-TYPE");
  } else if (mode_ == Mode::Classic && (option == tn::kOptBinary || option == tn::kOptEor)) {
    fail(std::string("client ") + (wasOn ? "turned off " : "refuses ") +
         (option == tn::kOptBinary ? "BINARY" : "END-OF-RECORD"));
  }
}

void ServerNegotiation::terminalTypeIs(const std::vector<uint8_t>& data,
                                       std::vector<uint8_t>& out) {
  // Just the first valid answer counts; a later one would claim a second LU over the first.
  if (mode_ != Mode::Classic || data.empty() || data[0] != tn::kTtypeIs || terminalTypeKnown_)
    return;
  std::string text = printable(data, 1, data.size());
  // "IBM-3278-2-E@LUNAME" asks for an LU by name (RFC 1646 practice).
  size_t at = text.find('@');
  std::string type = text.substr(0, at);
  // "IBM-3278-2-E@LU01" splits into type "IBM-3278-2-E" and request "LU01". Without an @, type is
  // the whole text and the empty request takes any free LU.
  std::string requested = at == std::string::npos ? std::string() : text.substr(at + 1);
  auto parsed = parseTerminalType(type);
  if (!parsed) {
    fail("terminal type \"" + text + "\" is not a 3270 display this host serves");
    return;
  }
  // A refused claim leaves lu_ untouched, so fail finds nothing to release.
  LuPool::Claim claim = pool_.claim(requested, lu_);
  if (claim != LuPool::Claim::Granted) {
    fail(claim == LuPool::Claim::Exhausted ? "no LU free"
         : claim == LuPool::Claim::InUse   ? "LU " + requested + " is in use"
                                           : "no LU named " + requested);
    return;
  }
  terminal_ = *parsed;
  terminalTypeKnown_ = true;
  // These four requests come after the type is stored, because accepts and checkClassicReady
  // disregard BINARY and END-OF-RECORD until terminalTypeKnown_ is set.
  options_.ask(Peer, tn::kOptEor, out);
  options_.ask(Local, tn::kOptEor, out);
  options_.ask(Peer, tn::kOptBinary, out);
  options_.ask(Local, tn::kOptBinary, out);
}

void ServerNegotiation::checkClassicReady() {
  if (mode_ != Mode::Classic || state_ != State::Negotiating || !terminalTypeKnown_) return;
  auto both = [this](uint8_t option) {
    // Peer is the client's side and Local the host's, so Ready takes four enabled states. It is
    // checked after each change because the answers may come in any order.
    return options_.on(Peer, option) && options_.on(Local, option);
  };
  if (both(tn::kOptBinary) && both(tn::kOptEor)) state_ = State::Ready;
}

void ServerNegotiation::tn3270eSubnegotiation(const std::vector<uint8_t>& data,
                                              std::vector<uint8_t>& out) {
  // The size test covers the two leading codes read here and the skip of two bytes in
  // functionsRequest.
  if (mode_ != Mode::Tn3270e || !options_.on(Peer, tn::kOptTn3270e) || data.size() < 2) return;
  if (data[0] == kDeviceType && data[1] == kRequest) {
    deviceTypeRequest(data, out);
  } else if (data[0] == kFunctions && (data[1] == kRequest || data[1] == kIs)) {
    functionsRequest(data, data[1] == kIs, out);
  }
}

void ServerNegotiation::deviceTypeRequest(const std::vector<uint8_t>& data,
                                          std::vector<uint8_t>& out) {
  // DEVICE-TYPE REQUEST <type> [CONNECT <name> | ASSOCIATE <name>]
  size_t end = 2;
  while (end < data.size() && data[end] != kConnect && data[end] != kAssociate) ++end;
  std::string type = printable(data, 2, end);
  // A reject leaves the state at Negotiating, so the client may try another type or name. The
  // reason is kept in failure_ until a request succeeds.
  auto reject = [&](uint8_t reason, std::string why) {
    failure_ = std::move(why);
    tn3270eSb(out, {kDeviceType, kReject, kReason, reason});
  };
  if (deviceAssigned_) {
    // A second request renegotiates the device: the first LU goes back to the pool.
    releaseLu();
    deviceAssigned_ = false;
    state_ = State::Negotiating;
    functions_ = {};
  }
  auto parsed = parseTerminalType(type);
  if (!parsed) {
    reject(kReasonInvDeviceType, "device type \"" + type + "\" is not a display this host serves");
    return;
  }
  std::string requested;
  if (end < data.size()) {
    if (data[end] == kAssociate) {
      reject(kReasonInvAssociate, "ASSOCIATE asks for a printer; this host has none");
      return;
    }
    requested = printable(data, end + 1, data.size());
  }
  switch (pool_.claim(requested, lu_)) {
    case LuPool::Claim::Granted:
      break;
    case LuPool::Claim::InUse:
      reject(kReasonDeviceInUse, "LU " + requested + " is in use");
      return;
    case LuPool::Claim::Unknown:
      reject(kReasonInvName, "no LU named " + requested);
      return;
    case LuPool::Claim::Exhausted:
      reject(kReasonDeviceInUse, "no LU free");
      return;
  }
  failure_.clear();
  terminal_ = *parsed;
  deviceAssigned_ = true;
  // The reply names the LU actually granted, which the client needs when it asked for none in
  // particular.
  std::vector<uint8_t> is{kDeviceType, kIs};
  is.insert(is.end(), terminal_.name.begin(), terminal_.name.end());
  is.push_back(kConnect);
  is.insert(is.end(), lu_.begin(), lu_.end());
  tn3270eSb(out, is);
}

void ServerNegotiation::functionsRequest(const std::vector<uint8_t>& data, bool isIs,
                                         std::vector<uint8_t>& out) {
  // Functions belong to an assigned device, so a list that arrives before one is turned down with
  // a device type reject.
  if (!deviceAssigned_) {
    tn3270eSb(out, {kDeviceType, kReject, kReason, kReasonUnsupportedReq});
    return;
  }
  // The eighth list is still handled; the ninth fails the session.
  if (++functionRounds_ > kMaxFunctionRounds) {
    fail("TN3270E functions do not converge");
    return;
  }
  std::vector<uint8_t> asked(data.begin() + 2, data.end());
  std::vector<uint8_t> agreed;
  for (uint8_t f : asked)
    if (supportedFunction(f) && std::find(agreed.begin(), agreed.end(), f) == agreed.end())
      agreed.push_back(f);
  // Unsupported and repeated codes are left out of agreed, so equal sizes mean nothing was
  // dropped. Asking for BIND-IMAGE, RESPONSES and one unknown code gives 2 against 3, and the two
  // are proposed back.
  bool same = agreed.size() == asked.size();
  if (!isIs && !same) {
    // Counter-proposal: the subset this host does.
    std::vector<uint8_t> request{kFunctions, kRequest};
    request.insert(request.end(), agreed.begin(), agreed.end());
    tn3270eSb(out, request);
    return;
  }
  // An IS from the client closes the exchange and gets no reply; a REQUEST accepted in full is
  // confirmed with IS.
  if (!isIs) {
    std::vector<uint8_t> is{kFunctions, kIs};
    is.insert(is.end(), agreed.begin(), agreed.end());
    tn3270eSb(out, is);
  }
  // Starts from none, so functions from an earlier agreement do not linger.
  functions_ = {};
  for (uint8_t f : agreed) {
    functions_.bindImage |= f == kFunctionBindImage;
    functions_.responses |= f == kFunctionResponses;
    functions_.sysreq |= f == kFunctionSysReq;
  }
  state_ = State::Ready;
}

std::string ServerNegotiation::describe() const {
  std::string s = mode_ == Mode::Tn3270e ? "TN3270E " : "TN3270 ";
  s += terminal_.name + " LU " + lu_;
  if (mode_ == Mode::Tn3270e) {
    s += " functions";
    bool any = false;
    for (uint8_t f : {kFunctionBindImage, kFunctionResponses, kFunctionSysReq}) {
      bool on = f == kFunctionBindImage   ? functions_.bindImage
                : f == kFunctionResponses ? functions_.responses
                                          : functions_.sysreq;
      if (on) {
        s += std::string(" ") + functionName(f);
        any = true;
      }
    }
    if (!any) s += " none";
  }
  return s;
}

}  // namespace demohost
