// The PC side of a double-byte page: each double-byte character as the two bytes of the
// page's PC encoding (Shift-JIS as IBM-943 for the Japanese pages, GB18030, Big5 as CP950,
// CP949), which an application sees on the character's two positions, and the way back for
// what it types. The tables are built once per page from glibc's iconv.
//
//   const DoubleByteSet& kanji = *findCodePage("930")->doubleByteSet();
//   pcBytesOf(kanji, 0x4562);        // {0x93, 0xFA}: the kanji for sun in Shift-JIS
//   doubleByteOfPc(kanji, 0x93, 0xFA);  // 0x4562
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tn3270/codepage.h"
#include "tn3270/dbcs_set.h"
#include "tn3270/screen.h"
#include "tn3270/screen_image.h"

namespace tn3270 {

// The two PC bytes of a double byte; nothing when the PC encoding has no two-byte form of it.
std::optional<std::array<uint8_t, 2>> pcBytesOf(const DoubleByteSet& set, uint16_t code);

// The double byte two PC bytes stand for; nothing when they are no character the page has.
std::optional<uint16_t> doubleByteOfPc(const DoubleByteSet& set, uint8_t lead, uint8_t trail);

// The double byte that local text holds at `at` on a double-byte page: two bytes of the PC
// encoding that stand for a character of the page. The host's single-byte characters that
// the PC encoding's single bytes lack (the yen sign on 930) take bytes that start no pair
// where the encoding has enough of them: on the Japanese pages and 937 always; on 935, 1388
// and the Korean pages a few of them start pairs and are read as such before another byte.
// Nothing on a single-byte page or at the text's last byte.
std::optional<uint16_t> pcPairAt(const CodePage& page, std::string_view text, size_t at);

// Writes the double-byte characters of the screen into the image's text after renderText:
// their two PC bytes on their two positions (two blanks where the PC encoding lacks one); SO
// and SI stay blanks.
void renderDoubleBytes(const Screen& screen, const DoubleByteSet& set, ScreenImage& image);

}  // namespace tn3270
