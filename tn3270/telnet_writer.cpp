#include "tn3270/telnet_writer.h"

#include <algorithm>
#include <cstring>

#include "tn3270/telnet_codes.h"

namespace tn3270::telnet {

void appendEscaped(std::vector<uint8_t>& out, std::span<const uint8_t> data) {
  // Runs without IAC go in whole; each IAC ends a run and is doubled. Room for the data and
  // a few doubled bytes is made at once, so that a long record is not moved as out grows;
  // at least doubling, so that many records queued behind each other (a host that reads
  // slowly) are not each moved again with all the records before them.
  const size_t need = out.size() + data.size() + data.size() / 64 + 2;
  if (need > out.capacity()) out.reserve(std::max(need, 2 * out.capacity()));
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
  // The option is escaped too, since option 255 has the value of IAC.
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
