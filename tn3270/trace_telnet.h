// Telnet events in words for the data-stream trace ("DO TERMINAL-TYPE", "SB TN3270E ..."),
// and bytes as hex for what has no words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tn3270/telnet_parser.h"
#include "tn3270/trace.h"

namespace tn3270 {

std::string describeTelnetEvent(const telnet::Event& event);
// Bytes the client sends (negotiation answers), traced event by event.
void traceTelnetToHost(Trace& trace, std::span<const uint8_t> bytes);
// "F5 C3 11 ..." with at most `max` bytes shown.
std::string hexBytes(std::span<const uint8_t> bytes, size_t max = 64);

}  // namespace tn3270
