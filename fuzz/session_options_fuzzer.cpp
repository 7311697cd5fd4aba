// The SET_SESSION_PARMS option parser on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ehllapi/session_parms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view options(reinterpret_cast<const char*>(data), size);
  ehllapi::SessionParms parms;
  ehllapi::OptionsResult result = ehllapi::applySessionOptions(parms, options);
  // The valid part never reaches past the string, and is all of it when nothing was wrong.
  if (result.validPrefix > size || (result.allValid && result.validPrefix != size)) std::abort();
  // Applying the valid part alone again is accepted in full.
  ehllapi::SessionParms again;
  if (!ehllapi::applySessionOptions(again, options.substr(0, result.validPrefix)).allValid) {
    std::abort();
  }
  return 0;
}
