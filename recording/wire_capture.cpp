#include "recording/wire_capture.h"

#include <string_view>

#include "recording/recording_writer.h"
#include "recording/screen_follower.h"
#include "tn3270/telnet_codes.h"
#include "tn3270/telnet_writer.h"
#include "tn3270/tn3270e_codes.h"
#include "tn3270/tn3270e_header.h"

namespace recording {

namespace telnet = tn3270::telnet;
namespace e = tn3270::tn3270e;

namespace {

// The bytes of a telnet event as they went: IAC doubled inside a subnegotiation.
std::vector<uint8_t> wireBytes(const telnet::Event& event) {
  std::vector<uint8_t> out;
  switch (event.kind) {
    case telnet::Event::Kind::Negotiation:
      telnet::appendNegotiation(out, event.command, event.option);
      break;
    case telnet::Event::Kind::Subnegotiation:
      telnet::appendSubnegotiation(out, event.option, event.data);
      break;
    case telnet::Event::Kind::Command:
      telnet::appendCommand(out, event.command);
      break;
    case telnet::Event::Kind::Record:
    case telnet::Event::Kind::Text:
    case telnet::Event::Kind::Oversize:
      break;
  }
  return out;
}

std::string asciiText(std::span<const uint8_t> bytes) {
  std::string s;
  for (uint8_t b : bytes) s += (b > 0x20 && b < 0x7F) ? static_cast<char>(b) : '?';
  return s;
}

// The device type of a TN3270E DEVICE-TYPE subnegotiation ([verb] type [CONNECT lu]), and
// its LU when it names one.
void deviceType(std::span<const uint8_t> rest, std::string& type, std::string& lu) {
  size_t connect = 0;
  while (connect < rest.size() && rest[connect] != e::kConnect) ++connect;
  type = asciiText(rest.first(connect));
  lu = connect < rest.size() ? asciiText(rest.subspan(connect + 1)) : "";
}

}  // namespace

std::string functionName(uint8_t function) {
  switch (function) {
    case e::kFunctionBindImage:
      return "BIND-IMAGE";
    case 0x01:
      return "DATA-STREAM-CTL";
    case e::kFunctionResponses:
      return "RESPONSES";
    case 0x03:
      return "SCS-CTL-CODES";
    case e::kFunctionSysReq:
      return "SYSREQ";
    default:
      return std::to_string(function);
  }
}

Recording maskedRecording(WireCapture& capture) {
  Recording r = capture.recording();
  r.lines = capture.takeLines();
  r.secretsKept = false;
  ScreenFollower screen(r);
  for (RecordLine& line : r.lines) {
    if (line.direction == Direction::Host) screen.host(line);
    if (line.direction == Direction::Client && screen.screenData(line))
      line = masked(line, screen.terminal().screen);
  }
  return r;
}

void WireCapture::fromHost(std::span<const uint8_t> bytes, uint64_t offsetMs) {
  take(true, bytes, offsetMs);
}

void WireCapture::toHost(std::span<const uint8_t> bytes, uint64_t offsetMs) {
  take(false, bytes, offsetMs);
}

std::vector<RecordLine> WireCapture::takeLines() {
  std::vector<RecordLine> lines;
  lines.swap(recording_.lines);
  return lines;
}

void WireCapture::take(bool host, std::span<const uint8_t> bytes, uint64_t offsetMs) {
  // Record mode from the start: 3270 sessions send no stream text, and a record is only
  // known for one at its IAC EOR.
  events_.clear();
  (host ? hostParser_ : clientParser_).feed(bytes, events_);
  for (const telnet::Event& event : events_) {
    RecordLine line;
    line.offsetMs = offsetMs;
    if (event.kind == telnet::Event::Kind::Record) {
      line.direction = host ? Direction::Host : Direction::Client;
      std::span<const uint8_t> data = event.data;
      if (recording_.tn3270e) {
        line.header = e::parseHeader(data);
        if (line.header) data = data.subspan(e::kHeaderSize);
      }
      line.bytes.assign(data.begin(), data.end());
      negotiated_ = true;
    } else {
      learn(host, event);
      line.direction = host ? Direction::HostTelnet : Direction::ClientTelnet;
      line.bytes = wireBytes(event);
      if (line.bytes.empty()) continue;
    }
    recording_.lines.push_back(std::move(line));
  }
}

void WireCapture::learn(bool host, const telnet::Event& event) {
  if (event.kind == telnet::Event::Kind::Negotiation && event.option == telnet::kOptTn3270e) {
    if (host && (event.command == telnet::kDo || event.command == telnet::kDont))
      hostWantsTn3270e_ = event.command == telnet::kDo;
    if (!host && (event.command == telnet::kWill || event.command == telnet::kWont))
      clientWantsTn3270e_ = event.command == telnet::kWill;
    recording_.tn3270e = hostWantsTn3270e_ && clientWantsTn3270e_;
    if (!recording_.tn3270e) recording_.functions.clear();
    return;
  }
  if (event.kind != telnet::Event::Kind::Subnegotiation) return;
  std::span<const uint8_t> d = event.data;
  if (event.option == telnet::kOptTerminalType && !host && !d.empty() && d[0] == telnet::kTtypeIs) {
    // A terminal type may carry the LU it asks for: IBM-3278-2@LU00001.
    std::string name = asciiText(d.subspan(1));
    size_t at = name.find('@');
    recording_.terminalType = name.substr(0, at);
    if (at != std::string::npos) recording_.lu = name.substr(at + 1);
    return;
  }
  if (event.option != telnet::kOptTn3270e || d.size() < 2) return;
  if (d[0] == e::kDeviceType && (d[1] == e::kIs || (!host && d[1] == e::kRequest))) {
    std::string type, lu;
    deviceType(d.subspan(2), type, lu);
    recording_.terminalType = type;
    if (host) recording_.lu = lu;
  } else if (d[0] == e::kFunctions && d[1] == e::kIs) {
    recording_.functions.clear();
    for (uint8_t f : d.subspan(2)) recording_.functions.push_back(functionName(f));
  }
}

}  // namespace recording
