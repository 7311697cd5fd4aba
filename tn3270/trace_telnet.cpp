#include "tn3270/trace_telnet.h"

#include <cstdio>

#include "tn3270/negotiator.h"
#include "tn3270/telnet_codes.h"

namespace tn3270 {

using namespace telnet;

std::string hexBytes(std::span<const uint8_t> d, size_t max) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < d.size() && i < max; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", d[i]);
    if (i) s += ' ';
    s += buf;
  }
  // Marks only a real cut: with max 2, F5 C3 11 gives "F5 C3 ...", while F5 C3 has no dots.
  if (d.size() > max) s += " ...";
  return s;
}

namespace {

const char* commandWord(uint8_t c) {
  switch (c) {
    case kNop:
      return "NOP";
    case kIp:
      return "IP";
    case kAo:
      return "AO";
    case kBreak:
      return "BREAK";
    case kAyt:
      return "AYT";
    case kGa:
      return "GA";
    case kDm:
      return "DM";
    case kEc:
      return "EC";
    case kEl:
      return "EL";
    default:
      return "command";
  }
}

}  // namespace

std::string describeTelnetEvent(const Event& e) {
  switch (e.kind) {
    case Event::Kind::Negotiation:
      return std::string(verbName(e.command)) + " " + optionName(e.option);
    case Event::Kind::Subnegotiation: {
      std::string s = std::string("SB ") + optionName(e.option) + " " + hexBytes(e.data);
      // Terminal types and TN3270E device names are ASCII; show them as text too.
      std::string text;
      // Each byte outside printable ASCII becomes one space. The text covers all the data, even
      // where the hex stops at 64 bytes.
      for (uint8_t b : e.data) text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : ' ';
      return s + "  [" + text + "]";
    }
    case Event::Kind::Command:
      return commandWord(e.command);
    case Event::Kind::Oversize:
      return "oversize record or subnegotiation dropped";
    case Event::Kind::Text:
      return "NVT text, " + std::to_string(e.data.size()) + " bytes";
    case Event::Kind::Record:
      return "record, " + std::to_string(e.data.size()) + " bytes";
  }
  return "?";
}

std::optional<uint8_t> telnetCommandFromWord(std::string_view word) {
  if (word == "command") return std::nullopt;  // the word of every command without a name
  for (int c = kSe; c <= kIac; ++c) {
    if (c == kSb || (c >= kWill && c <= kDont)) continue;
    if (word == commandWord(uint8_t(c))) return uint8_t(c);
  }
  return std::nullopt;
}

void traceTelnetToHost(Trace& trace, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  // The parser lasts for this call only, so bytes must hold whole Telnet sequences; a part left at
  // the end is not carried over.
  telnet::Parser p;
  std::vector<telnet::Event> events;
  p.feed(bytes, events);
  for (const telnet::Event& e : events) trace.toHost(describeTelnetEvent(e));
}

}  // namespace tn3270
