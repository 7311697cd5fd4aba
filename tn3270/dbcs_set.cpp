#include "tn3270/dbcs_set.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

namespace tn3270 {
namespace {

#include "tn3270/dbcs_tables.inc"

constexpr size_t kRow = 0x100 - kFirstDoubleByte;

struct Reverse {
  char32_t first;
  char32_t second;  // 0 for a single character
  uint16_t code;
  bool operator<(const Reverse& o) const {
    return first != o.first ? first < o.first : second < o.second;
  }
};

// The way back for each set, built once from its table: every double byte but those iconv
// writes another way.
std::vector<Reverse> buildReverse(const DoubleByteSet& set) {
  std::vector<Reverse> out;
  for (size_t lead = set.firstLead; lead <= set.lastLead; ++lead) {
    for (size_t trail = kFirstDoubleByte; trail < 0x100; ++trail) {
      char32_t c = set.cells[(lead - set.firstLead) * kRow + (trail - kFirstDoubleByte)];
      if (c != 0) out.push_back({c, 0, static_cast<uint16_t>(lead << 8 | trail)});
    }
  }
  for (const DoublePair& p : set.pairs) out.push_back({p.first, p.second, p.code});
  std::erase_if(out, [&set](const Reverse& r) {
    return std::find(set.oneWay.begin(), set.oneWay.end(), r.code) != set.oneWay.end();
  });
  std::sort(out.begin(), out.end());
  return out;
}

// Built on first use and kept to the end of the process, past the destructors that may still
// type or draw.
const std::vector<Reverse>& reverseOf(const DoubleByteSet& set) {
  static std::once_flag once;
  static std::vector<Reverse>* tables = nullptr;
  std::call_once(once, [] {
    tables = new std::vector<Reverse>[std::size(kSets)];
    for (size_t i = 0; i < std::size(kSets); ++i) tables[i] = buildReverse(kSets[i]);
  });
  return tables[&set - kSets];
}

}  // namespace

std::u32string DoubleByteSet::characters(uint16_t code) const {
  uint8_t lead = static_cast<uint8_t>(code >> 8);
  uint8_t trail = static_cast<uint8_t>(code);
  if (lead < firstLead || lead > lastLead || trail < kFirstDoubleByte) return {};
  char32_t c = cells[(lead - firstLead) * kRow + (trail - kFirstDoubleByte)];
  if (c != 0) return std::u32string(1, c);
  auto pair = std::find_if(pairs.begin(), pairs.end(),
                           [code](const DoublePair& p) { return p.code == code; });
  if (pair == pairs.end()) return {};
  return {pair->first, pair->second};
}

std::optional<uint16_t> DoubleByteSet::hostOf(std::u32string_view chars) const {
  if (chars.empty() || chars.size() > 2) return std::nullopt;
  Reverse key{chars[0], chars.size() == 2 ? chars[1] : char32_t{0}, 0};
  const std::vector<Reverse>& table = reverseOf(*this);
  auto found = std::lower_bound(table.begin(), table.end(), key);
  if (found == table.end() || found->first != key.first || found->second != key.second)
    return std::nullopt;
  return found->code;
}

const DoubleByteSet* findDoubleByteSet(uint16_t page) {
  auto found = std::find_if(std::begin(kSets), std::end(kSets),
                            [page](const DoubleByteSet& s) { return s.page == page; });
  return found == std::end(kSets) ? nullptr : found;
}

}  // namespace tn3270
