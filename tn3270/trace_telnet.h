// Telnet events in words for the data-stream trace ("DO TERMINAL-TYPE", "SB TN3270E ..."),
// and bytes as hex for what has no words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tn3270/telnet_parser.h"
#include "tn3270/trace.h"

namespace tn3270 {

std::string describeTelnetEvent(const telnet::Event& event);
// Bytes the client sends (negotiation answers), traced event by event.
void traceTelnetToHost(Trace& trace, std::span<const uint8_t> bytes);
// The command a word of describeTelnetEvent names ("NOP"); nothing for another word.
std::optional<uint8_t> telnetCommandFromWord(std::string_view word);
// "F5 C3 11 ..." with at most `max` bytes shown.
std::string hexBytes(std::span<const uint8_t> bytes, size_t max = 64);

}  // namespace tn3270
