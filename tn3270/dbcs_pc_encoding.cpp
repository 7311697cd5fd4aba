#include "tn3270/dbcs_pc_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "tn3270/dbcs_layout.h"

namespace tn3270 {
namespace {

// Both ways for one set: PC bytes by double byte, and double byte by PC bytes (0: none).
struct PcTables {
  std::vector<uint16_t> pcOf = std::vector<uint16_t>(0x10000, 0);
  std::vector<uint16_t> hostOf = std::vector<uint16_t>(0x10000, 0);
};

std::string toUtf32(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(c >> shift));
  }
  return out;
}

PcTables build(const DoubleByteSet& set) {
  PcTables t;
  iconv_t cd = iconv_open(set.localEncoding, "UTF-32BE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;
  for (unsigned lead = set.firstLead; lead <= set.lastLead; ++lead) {
    for (unsigned trail = kFirstDoubleByte; trail < 0x100; ++trail) {
      uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
      std::u32string chars = set.characters(code);
      if (chars.empty()) continue;
      std::string in = toUtf32(chars);
      char out[8];
      char* ip = in.data();
      size_t il = in.size();
      char* op = out;
      size_t ol = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || op - out != 2) continue;
      uint16_t pc = static_cast<uint16_t>(uint8_t(out[0]) << 8 | uint8_t(out[1]));
      t.pcOf[code] = pc;
      // The way back takes the double byte the set itself writes the character as.
      if (t.hostOf[pc] == 0) t.hostOf[pc] = set.hostOf(chars).value_or(code);
    }
  }
  iconv_close(cd);
  return t;
}

// Built on first use and kept to the end of the process, past the destructors of sessions
// that render a last screen as they close.
const PcTables& tablesOf(const DoubleByteSet& set) {
  static std::mutex* lock = new std::mutex;
  static auto* built = new std::vector<std::pair<const DoubleByteSet*, const PcTables*>>;
  std::lock_guard<std::mutex> hold(*lock);
  for (const auto& [s, t] : *built) {
    if (s == &set) return *t;
  }
  built->emplace_back(&set, new PcTables(build(set)));
  return *built->back().second;
}

}  // namespace

std::optional<std::array<uint8_t, 2>> pcBytesOf(const DoubleByteSet& set, uint16_t code) {
  uint16_t pc = tablesOf(set).pcOf[code];
  if (pc == 0) return std::nullopt;
  return std::array<uint8_t, 2>{static_cast<uint8_t>(pc >> 8), static_cast<uint8_t>(pc)};
}

std::optional<uint16_t> doubleByteOfPc(const DoubleByteSet& set, uint8_t lead, uint8_t trail) {
  uint16_t code = tablesOf(set).hostOf[static_cast<uint16_t>(lead << 8 | trail)];
  if (code == 0) return std::nullopt;
  return code;
}

std::optional<uint16_t> pcPairAt(const CodePage& page, std::string_view text, size_t at) {
  const DoubleByteSet* set = page.doubleByteSet();
  if (set == nullptr || at + 1 >= text.size()) return std::nullopt;
  return doubleByteOfPc(*set, static_cast<uint8_t>(text[at]), static_cast<uint8_t>(text[at + 1]));
}

void renderDoubleBytes(const Screen& screen, const DoubleByteSet& set, ScreenImage& image) {
  std::vector<CellShape> shapes = dbcsLayout(screen);
  const size_t n = std::min<size_t>(screen.size(), ScreenImage::kMaxPositions);
  for (size_t a = 0; a < n; ++a) {
    if (shapes[a] != CellShape::Left) continue;
    uint16_t left = static_cast<uint16_t>(a);
    size_t right = screen.next(left);
    std::optional<std::array<uint8_t, 2>> pc = pcBytesOf(set, doubleByteAt(screen, left));
    image.text[a] = pc ? static_cast<char>((*pc)[0]) : ' ';
    if (right < n) image.text[right] = pc ? static_cast<char>((*pc)[1]) : ' ';
  }
}

}  // namespace tn3270
