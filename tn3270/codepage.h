#pragma once
// Host code pages: EBCDIC bytes to and from the one-byte local characters the application
// sees. Each page has the local set that holds its letters: ISO-8859-1 for the Latin-1 pages
// (with the euro sign at A4 on their euro variants), ISO-8859-2, -5, -7, -8 or -9 for the
// Latin-2, Cyrillic, Greek, Hebrew and Turkish pages. Every table is a bijection of the 256
// byte values (tools/gen-codepages says how the few characters only one side has are paired).

#include <array>
#include <cstdint>
#include <string_view>

namespace tn3270 {

struct CodePage {
  uint16_t number;    // CPGID, e.g. 37 or 1140
  uint16_t gcsgid;    // graphic character set, for the Character Sets query reply
  bool euro;          // the host page has the euro sign
  uint16_t localSet;  // CCSID of the local set, as QUERY_SYSTEM reports it (819, 912, ...)
  std::array<uint8_t, 256> toLocal;
  std::array<uint8_t, 256> toHost;

  uint8_t local(uint8_t ebcdic) const { return toLocal[ebcdic]; }
  uint8_t host(uint8_t localChar) const { return toHost[localChar]; }
};

// The default page, 037 (US, Canada).
const CodePage& defaultCodePage();

// Looks a page up by the name a user writes in a session table: the number with or without
// leading zeros or a "cp" prefix ("037", "37", "cp1047"), or a national alias ("german",
// "uk-euro", "greek"). Returns nullptr for an unknown name.
const CodePage* findCodePage(std::string_view name);

}  // namespace tn3270
