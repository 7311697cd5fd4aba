// The demo application's text on a double-byte host page: one byte a screen position, as on
// a single-byte page, with SO (0E) and SI (0F) where the screen has them and the double-byte
// characters between them as the host's two bytes each. Lengths and columns stay those of the
// screen; the host's own texts come from UTF-8.
//
//   std::string text = mixedFromUtf8("ECHO 日本", page);   // "ECHO " SO 45 62 45 66 SI
//   std::vector<uint8_t> host = mixedToHost(text, page);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tn3270/codepage.h"

namespace demohost {

// Host bytes to the application's text: the single-byte characters in the page's local set,
// SO, SI and the double bytes as they are.
std::string mixedFromHost(std::span<const uint8_t> host, const tn3270::CodePage& page);

// The way back.
std::vector<uint8_t> mixedToHost(std::string_view text, const tn3270::CodePage& page);

// UTF-8 text as the application's text: each character the page's single-byte half has as
// one byte, the others in SO ... SI runs; '?' for a character the page lacks altogether.
std::string mixedFromUtf8(std::string_view utf8, const tn3270::CodePage& page);

}  // namespace demohost
