#include "tn3270/file_transfer_text.h"

#include <array>

namespace tn3270 {
namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kEndOfFileMark = 0x1A;
// C0 control codes cross unchanged: every page maps them alike, except that some swap the
// EBCDIC line feed and new line, which would break the line ends.
constexpr uint8_t kFirstGraphic = 0x20;

struct FixedTable {
  std::array<uint8_t, 256> toAscii{};
  std::array<uint8_t, 256> toEbcdic{};
};

// The host's table, as emulator authors have recorded it: the control codes as in code page
// 037; printable ASCII as in 037 except that [ ] ^ | sit at the older places 4A 4F 5F 6A;
// EBCDIC E1 counts as a control code (9F); every other EBCDIC byte from 41 up takes the
// ASCII bytes from A0 up, in order. (Recordings show EBCDIC 25 as 00; here it is a line feed,
// as in 037, so that the table stays a bijection.)
FixedTable buildTable() {
  const CodePage& cp037 = defaultCodePage();
  FixedTable t;
  std::array<bool, 256> assigned{};
  auto set = [&](uint8_t ebcdic, uint8_t ascii) {
    t.toAscii[ebcdic] = ascii;
    t.toEbcdic[ascii] = ebcdic;
    assigned[ebcdic] = true;
  };
  for (int e = 0; e < 0x40; ++e) set(uint8_t(e), cp037.local(uint8_t(e)));
  for (int c = 0x20; c < 0x7F; ++c) {
    uint8_t e = cp037.host(uint8_t(c));
    switch (c) {
      case '[':
        e = 0x4A;
        break;
      case ']':
        e = 0x4F;
        break;
      case '^':
        e = 0x5F;
        break;
      case '|':
        e = 0x6A;
        break;
      default:
        break;
    }
    set(e, uint8_t(c));
  }
  set(0xE1, 0x9F);
  int next = 0xA0;
  for (int e = 0x40; e < 0x100; ++e) {
    if (!assigned[e]) set(uint8_t(e), uint8_t(next++));
  }
  return t;
}

const FixedTable& table() {
  static const FixedTable t = buildTable();
  return t;
}

}  // namespace

uint8_t indFileAscii(uint8_t ebcdic) {
  return table().toAscii[ebcdic];
}
uint8_t indFileEbcdic(uint8_t ascii) {
  return table().toEbcdic[ascii];
}

void TextToHost::convert(std::span<const uint8_t> local, std::vector<uint8_t>& out) {
  const FixedTable& t = table();
  if (page_.doubleByte) {
    std::vector<uint8_t> wire;
    doubleBytes_.convert(local, wire);
    for (uint8_t c : wire) {
      if (crlf_ && c == kLineFeed && !lastCr_) out.push_back(kCarriageReturn);
      lastCr_ = c == kCarriageReturn;
      out.push_back(c);
    }
    return;
  }
  for (uint8_t c : local) {
    if (crlf_ && c == kLineFeed && !lastCr_) out.push_back(kCarriageReturn);
    lastCr_ = c == kCarriageReturn;
    out.push_back(c < kFirstGraphic ? c : t.toAscii[page_.host(c)]);
  }
}

void TextFromHost::convert(std::span<const uint8_t> wire, std::vector<uint8_t>& out) {
  const FixedTable& t = table();
  for (uint8_t c : wire) {
    if (crlf_ && (c == kCarriageReturn || c == kEndOfFileMark)) continue;
    if (page_.doubleByte) {
      doubleBytes_.convert(std::span<const uint8_t>(&c, 1), out);
      continue;
    }
    out.push_back(c < kFirstGraphic ? c : page_.local(t.toEbcdic[c]));
  }
}

}  // namespace tn3270
