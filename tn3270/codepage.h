#pragma once
// Host code pages: EBCDIC bytes to and from the one-byte local characters the application
// sees (ISO-8859-1, and for the euro pages ISO-8859-1 with the euro sign at A4).

#include <array>
#include <cstdint>
#include <string_view>

namespace tn3270 {

struct CodePage {
  uint16_t number;  // CPGID, e.g. 37 or 1140
  uint16_t gcsgid;  // graphic character set, for the Character Sets query reply
  bool euro;        // local side carries the euro sign at A4
  std::array<uint8_t, 256> toLocal;
  std::array<uint8_t, 256> toHost;

  uint8_t local(uint8_t ebcdic) const { return toLocal[ebcdic]; }
  uint8_t host(uint8_t localChar) const { return toHost[localChar]; }
};

// The default page, 037 (US, Canada).
const CodePage& defaultCodePage();

// Looks a page up by the name a user writes in a session table: the number with or without
// leading zeros or a "cp" prefix ("037", "37", "cp1047"), or a national alias ("german",
// "uk-euro"). Returns nullptr for an unknown name.
const CodePage* findCodePage(std::string_view name);

}  // namespace tn3270
