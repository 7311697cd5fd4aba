#include "recording/recording_words.h"

#include <array>
#include <utility>

#include "tn3270/tn3270e_codes.h"

namespace recording {

namespace {

constexpr std::array<std::pair<Direction, std::string_view>, 4> kDirections{{
    {Direction::HostTelnet, "host-telnet"},
    {Direction::ClientTelnet, "client-telnet"},
    {Direction::Host, "host"},
    {Direction::Client, "client"},
}};

namespace e = tn3270::tn3270e;
constexpr std::array<std::pair<uint8_t, std::string_view>, 9> kDataTypes{{
    {e::kType3270Data, "3270-DATA"},
    {e::kTypeScsData, "SCS-DATA"},
    {e::kTypeResponse, "RESPONSE"},
    {e::kTypeBindImage, "BIND-IMAGE"},
    {e::kTypeUnbind, "UNBIND"},
    {e::kTypeNvtData, "NVT-DATA"},
    {e::kTypeRequest, "REQUEST"},
    {e::kTypeSscpLuData, "SSCP-LU-DATA"},
    {0x08, "PRINT-EOJ"},
}};

}  // namespace

std::string_view directionWord(Direction direction) {
  for (const auto& [d, word] : kDirections) {
    if (d == direction) return word;
  }
  return "?";
}

std::optional<Direction> directionFromWord(std::string_view word) {
  for (const auto& [d, w] : kDirections) {
    if (w == word) return d;
  }
  return std::nullopt;
}

std::optional<std::string_view> dataTypeName(uint8_t dataType) {
  for (const auto& [type, name] : kDataTypes) {
    if (type == dataType) return name;
  }
  return std::nullopt;
}

}  // namespace recording
