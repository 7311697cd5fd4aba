/*
 * Asks for the sessions once, then turns the 12-byte entries of the answer into table rows, or the
 * return code into a message line.
 */
#include "interpreter/session_list.h"

#include <cstring>

#include "ehllapi/hllapi.h"
#include "interpreter/replies.h"

namespace interpreter {

namespace {

constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kEntries = 20;
constexpr std::size_t kLongNameSize = 8;

}  // namespace

std::uint16_t listHostSessions(std::string& statusText) {
  char buffer[kEntrySize * kEntries];
  std::memset(buffer, ' ', sizeof buffer);
  std::uint16_t function = HLLAPI_QUERY_SESSIONS;
  std::uint16_t length = sizeof buffer;
  // Goes in as 0 and comes back as the return code.
  std::uint16_t position = 0;
  hllapiBounded(&function, buffer, sizeof buffer, &length, &position);
  const std::uint16_t returnCode = position;

  if (returnCode == HLLAPI_RC_SYSTEM_ERROR) {
    statusText += "No host sessions are currently available.\r\n";
    return returnCode;
  }
  if (returnCode != 0) {
    statusText +=
        formatText("OPTNSERR: -S option returned a non-zero Query_Sessions rc: %u\r\n", returnCode);
    return returnCode;
  }
  statusText += "Available Host Sessions:\r\n";
  statusText += " Short ID Name  Long ID Name  Pres. Space Size\r\n";
  for (std::size_t k = 0; k < kEntries; ++k) {
    const char* entry = buffer + k * kEntrySize;
    // Entries that are not host sessions are skipped, as is one the call left untouched, since the
    // blank fill puts ' ' here.
    if (entry[9] != 'H') continue;
    // A name of all 8 characters has no zero byte after it, hence the bounded length.
    const std::string longName(entry + 1, ::strnlen(entry + 1, kLongNameSize));
    // Low byte first, through unsigned char so that no byte is negative: 0x80, 0x07 gives 128 + 7
    // * 256 = 1920.
    const unsigned size = static_cast<unsigned char>(entry[10]) |
                          (static_cast<unsigned>(static_cast<unsigned char>(entry[11])) << 8);
    statusText +=
        formatText("       %c          %s        %4u\r\n", entry[0], longName.c_str(), size);
  }
  return returnCode;
}

}  // namespace interpreter
