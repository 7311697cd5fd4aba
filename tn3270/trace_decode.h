// 3270 records in words, for the data-stream trace: each command and order decoded, buffer
// addresses as row,column (1-based), text in the local code page. Characters that fall in a
// non-display field are never shown: they appear as "(n hidden)".
//
//   decodeOutbound(hex("F5 C3 11 40 4A 1D 60 C8 C9"), screen, page)
//   -> "EraseWrite WCC(reset,restore,resetMDT) SBA(1,11) SF(protected) 'HI'"
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tn3270/codepage.h"
#include "tn3270/screen.h"

namespace tn3270 {

// A host record; `screen` is the screen the record is written onto (before it).
std::string decodeOutbound(std::span<const uint8_t> record, const Screen& screen,
                           const CodePage& page);
// A client record; `screen` is the screen it was read from.
std::string decodeInbound(std::span<const uint8_t> record, const Screen& screen,
                          const CodePage& page);

}  // namespace tn3270
