#include "tn3270/telnet_writer.h"

#include <cstring>

#include "tn3270/telnet_codes.h"

namespace tn3270::telnet {

void appendEscaped(std::vector<uint8_t>& out, std::span<const uint8_t> data) {
  // Runs without IAC go in whole; each IAC ends a run and is doubled. Room for the data and
  // a few doubled bytes is made at once, so that a long record is not moved as out grows.
  out.reserve(out.size() + data.size() + data.size() / 64 + 2);
  while (!data.empty()) {
    const void* iac = std::memchr(data.data(), kIac, data.size());
    size_t run = iac ? size_t(static_cast<const uint8_t*>(iac) - data.data()) + 1 : data.size();
    out.insert(out.end(), data.begin(), data.begin() + long(run));
    if (iac) out.push_back(kIac);
    data = data.subspan(run);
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
