// The session table parser on arbitrary text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sessions/session_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  sessions::SessionTable table = sessions::parseSessionTable(text, "fuzz.conf", "/base");
  // A table with a problem names no session; a sound one has distinct letters A to Z.
  if (!table.errors.empty() && !table.sessions.empty()) std::abort();
  unsigned seen = 0;
  for (const sessions::SessionEntry& entry : table.sessions) {
    if (entry.shortName < 'A' || entry.shortName > 'Z' || entry.longName.size() > 8) std::abort();
    unsigned bit = 1u << (entry.shortName - 'A');
    if (seen & bit) std::abort();
    seen |= bit;
  }
  return 0;
}
