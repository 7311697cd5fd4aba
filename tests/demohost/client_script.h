// Client-side byte fixtures for the demo host's tests: the negotiation a terminal emulator
// sends, and inbound 3270 records built from AIDs, addresses and text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/hex.h"
#include "tn3270/buffer_address.h"
#include "tn3270/codepage.h"
#include "tn3270/telnet_writer.h"

namespace demohost::test {

using tn3270::test::ascii;
using tn3270::test::concat;
using tn3270::test::hex;

// A classic TN3270 client's whole side of negotiation, in one piece.
inline std::vector<uint8_t> classicNegotiation(std::string_view type) {
  return concat({hex("FF FC 28 FF FB 18 FF FA 18 00"), ascii(type),
                 hex("FF F0 FF FB 19 FF FD 19 FF FB 00 FF FD 00")});
}

// A TN3270E client's side, asking for the given functions.
inline std::vector<uint8_t> tn3270eNegotiation(std::string_view type,
                                               const std::vector<uint8_t>& functions) {
  return concat({hex("FF FB 28 FF FA 28 02 07"), ascii(type), hex("FF F0 FF FA 28 03 07"),
                 functions, hex("FF F0")});
}

inline std::vector<uint8_t> ebcdic(std::string_view text) {
  std::vector<uint8_t> out;
  for (char c : text) out.push_back(tn3270::defaultCodePage().host(uint8_t(c)));
  return out;
}

// AID, cursor, then SBA + data for each field; unframed.
inline std::vector<uint8_t> readModified(
    uint8_t aid, uint16_t cursor, const std::vector<std::pair<uint16_t, std::string>>& fields,
    size_t cells = 1920) {
  auto mode = tn3270::inboundAddressMode(cells);
  auto c = tn3270::encodeAddress(cursor, mode);
  std::vector<uint8_t> out{aid, c[0], c[1]};
  for (const auto& [address, text] : fields) {
    auto a = tn3270::encodeAddress(address, mode);
    out.insert(out.end(), {0x11, a[0], a[1]});
    auto data = ebcdic(text);
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// A record on the wire: escaped, ended by IAC EOR, with a TN3270E header when asked.
inline std::vector<uint8_t> wire(const std::vector<uint8_t>& record, bool tn3270e = false) {
  std::vector<uint8_t> data;
  if (tn3270e) data = {0x00, 0x00, 0x00, 0x00, 0x00};
  data.insert(data.end(), record.begin(), record.end());
  std::vector<uint8_t> out;
  tn3270::telnet::appendRecord(out, data);
  return out;
}

// Field data addresses of the demo application on a screen `columns` wide.
constexpr uint16_t logonUser(uint16_t columns = 80) {
  return uint16_t(7 * columns + 16);
}
constexpr uint16_t logonPassword(uint16_t columns = 80) {
  return uint16_t(8 * columns + 16);
}

// Local text of the graphic bytes of a record, for finding words in a screen.
inline std::string visibleText(const std::vector<uint8_t>& record) {
  std::string s;
  for (uint8_t b : record) s.push_back(b >= 0x40 ? char(tn3270::defaultCodePage().local(b)) : ' ');
  return s;
}

}  // namespace demohost::test
