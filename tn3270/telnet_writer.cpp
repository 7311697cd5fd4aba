#include "tn3270/telnet_writer.h"

#include "tn3270/telnet_codes.h"

namespace tn3270::telnet {

void appendEscaped(std::vector<uint8_t>& out, std::span<const uint8_t> data) {
  for (uint8_t b : data) {
    out.push_back(b);
    if (b == kIac) out.push_back(kIac);
  }
}

void appendNegotiation(std::vector<uint8_t>& out, uint8_t verb, uint8_t option) {
  out.insert(out.end(), {kIac, verb, option});
}

void appendSubnegotiation(std::vector<uint8_t>& out, uint8_t option,
                          std::span<const uint8_t> data) {
  out.insert(out.end(), {kIac, kSb});
  appendEscaped(out, std::span<const uint8_t>(&option, 1));
  appendEscaped(out, data);
  out.insert(out.end(), {kIac, kSe});
}

void appendRecord(std::vector<uint8_t>& out, std::span<const uint8_t> data) {
  appendEscaped(out, data);
  out.insert(out.end(), {kIac, kEor});
}

void appendCommand(std::vector<uint8_t>& out, uint8_t command) {
  out.insert(out.end(), {kIac, command});
}

}  // namespace tn3270::telnet
