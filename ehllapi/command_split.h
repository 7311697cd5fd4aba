// Splitting an EHLLAPI command line "FNUM DATA_STRING LENGTH PSP WAIT_STRING" in place.
//
//   char line[] = "3 \"TSO TEST\" 8";
//   SplitCommand s = splitCommandLine(line, '"');   // fnum "3 ", dataString "TSO TEST",
//                                                    // lengthToken "8"
//
// FNUM ends at the first delimiter, or at the first blank not directly followed by the
// delimiter (so a blank before an opening delimiter stays at the end of FNUM); that character
// is the data string's only separator. LENGTH and PSP are separated by blanks, the wait
// string by the delimiter. Each separator found is overwritten with a zero byte. A token
// preceded only by separators is absent, and so is every token after it.
#pragma once

#include <cstdint>
#include <optional>

namespace ehllapi {

struct SplitCommand {
  char* fnum;
  char* dataString;   // nullptr when absent
  char* lengthToken;  // nullptr when absent
  char* pspToken;     // nullptr when absent
  char* waitString;   // nullptr when absent
};

SplitCommand splitCommandLine(char* line, char delimiter);

// The decimal value of the leading digits of text (which begins with a digit); nullopt when
// it does not fit 16 bits.
std::optional<std::uint16_t> leadingDecimal16(const char* text);

}  // namespace ehllapi
