// The double-byte half of a Japanese, Chinese or Korean host code page: the characters the
// host writes between shift-out and shift-in, two bytes each, as Unicode, and the way back.
// The tables come from glibc's iconv converters (tools/gen-codepages --double-byte).
//
//   const DoubleByteSet* kanji = findCodePage("930")->doubleByteSet();
//   kanji->characters(0x4562);   // U"\u65E5", the kanji for sun
//   kanji->hostOf(U"\u65E5");    // 0x4562
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tn3270 {

// A double byte that stands for two characters (a kana and a combining mark).
struct DoublePair {
  uint16_t code;
  char32_t first;
  char32_t second;
};

struct DoubleByteSet {
  uint16_t page;    // the host page it belongs to, 930 ...
  uint16_t gcsgid;  // graphic character set and code page, for the Character Sets reply
  uint16_t cpgid;
  const char* localEncoding;  // iconv's name of the page's PC encoding, e.g. "IBM943"
  uint8_t firstLead;          // the rows of lead bytes the table holds
  uint8_t lastLead;
  const char32_t* cells;  // by row of one lead byte, trail bytes 40 to FF; 0 for none
  std::span<const DoublePair> pairs;
  std::span<const uint16_t> oneWay;  // double bytes whose characters iconv writes as another

  // The characters a double byte stands for: one, two, or none where the set has none.
  std::u32string characters(uint16_t code) const;
  // The double byte for one character (or a pair of them); nothing when the set lacks it.
  std::optional<uint16_t> hostOf(std::u32string_view chars) const;
};

// Every double byte runs from 40 to FF in each of its bytes.
inline constexpr uint8_t kFirstDoubleByte = 0x40;

// The double-byte half of a page by the page's number; nullptr for a single-byte page.
const DoubleByteSet* findDoubleByteSet(uint16_t page);

}  // namespace tn3270
