/*
 * Wipes and then fills a REXX result string, reusing its buffer when the text fits.
 */
#include "rexxfuncs/rexx_result.h"

#include <algorithm>
#include <cstring>

namespace rexxfuncs {

void clearResult(PRXSTRING result) {
  if (result->strptr != nullptr)
    std::memset(result->strptr, 0, std::min(result->strlength, kResultBufferUse));
}

void setResultText(PRXSTRING result, std::string_view text) {
  // On entry strlength is the buffer's capacity, so it must stay untouched until this test; 300
  // bytes into a 250-byte buffer take a new block.
  if (result->strptr == nullptr || result->strlength < text.size()) {
    auto* block = static_cast<char*>(RexxAllocateMemory(static_cast<ULONG>(text.size() + 1)));
    if (block == nullptr) {
      result->strlength = 0;
      return;
    }
    result->strptr = block;
  }
  std::memcpy(result->strptr, text.data(), text.size());
  result->strlength = text.size();
}

}  // namespace rexxfuncs
