#pragma once
// Host code pages: EBCDIC bytes to and from the one-byte local characters the application
// sees. Each page has the local set that holds its letters: ISO-8859-1 for the Latin-1 pages
// (with the euro sign at A4 on their euro variants), ISO-8859-2, -5, -7, -8 or -9 for the
// Latin-2, Cyrillic, Greek, Hebrew and Turkish pages, and the one-byte part of the PC encoding
// for the single-byte half of a Japanese, Chinese or Korean page (dbcs_set.h has the other). Every
// table is a bijection of the 256 byte values (tools/gen-codepages says how the few characters only
// one side has are paired). What each local byte stands for, as Unicode, comes with the page, for
// the people's side (drawing, typing, names shown):
//
//   const CodePage& greek = *findCodePage("875");
//   greek.character(0xF9);      // U'\u03C9', small omega
//   greek.localOf(U'\u03C9');   // 0xF9; nothing for a character the page lacks

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tn3270 {

// Each local byte's Unicode character, 0 where it stands for none.
using LocalCharacters = std::array<char32_t, 256>;

struct DoubleByteSet;

struct CodePage {
  uint16_t number;  // the page's number, e.g. 37, 1140 or 930
  // The graphic character set and code page of the (single-byte) characters, for the
  // Character Sets query reply: 697 and 37 on 037, 1172 and 290 on 930.
  uint16_t gcsgid;
  uint16_t cpgid;
  bool euro;          // the host page has the euro sign
  bool doubleByte;    // the page has a double-byte half (doubleByteSet() gives it)
  uint16_t localSet;  // CCSID of the local set, as QUERY_SYSTEM reports it (819, 912, 943...)
  // The local set as this page uses it: the character of the host byte each local byte maps
  // to, so the euro sign sits wherever the page's tables put it (A4 on 1140, FD on 1154).
  const LocalCharacters* characters;
  std::array<uint8_t, 256> toLocal;
  std::array<uint8_t, 256> toHost;

  uint8_t local(uint8_t ebcdic) const { return toLocal[ebcdic]; }
  uint8_t host(uint8_t localChar) const { return toHost[localChar]; }

  // The character a local byte stands for; nothing where the host has a control, a
  // formatting mark or no character at all.
  std::optional<char32_t> character(uint8_t localChar) const;
  // The local byte that stands for a character; nothing when the page lacks it.
  std::optional<uint8_t> localOf(char32_t c) const;
  // The double-byte half of a Japanese, Chinese or Korean page; nullptr on the others.
  const DoubleByteSet* doubleByteSet() const;
};

// The default page, 037 (US, Canada).
const CodePage& defaultCodePage();

// Looks a page up by the name a user writes in a session table: the number with or without
// leading zeros or a "cp" prefix ("037", "37", "cp1047", "cp930"), or a national alias
// ("german", "uk-euro", "greek", "japanese-kana"). Returns nullptr for an unknown name.
const CodePage* findCodePage(std::string_view name);

// Every page there is, in no particular order, and the national aliases findCodePage takes
// for one of them.
std::span<const CodePage> allCodePages();
std::vector<std::string_view> codePageAliases(uint16_t number);

}  // namespace tn3270
