// QUERY_SESSIONS, QUERY_SYSTEM, QUERY_SESSION_STATUS.
#include <algorithm>
#include <cstring>

#include "ehllapi/functions.h"

namespace ehllapi {
namespace {

constexpr std::size_t kSessionEntrySize = 12;
constexpr std::size_t kSystemSize = 35;
constexpr std::size_t kStatusSize = 18;
// A longer buffer also gets the LU the host gave the session, after the standard bytes, and
// then whether the connection is secure.
constexpr std::size_t kStatusWithLuSize = 26;
constexpr std::size_t kStatusWithSecuritySize = 27;

void putWord(char* at, std::uint16_t value) {
  at[0] = char(value & 0xFF);
  at[1] = char(value >> 8);
}

// The long name blank-padded to 8 bytes; a session without one shows its short name.
void putLongName(char* at, const sessions::SessionEntry& entry) {
  std::memset(at, ' ', 8);
  std::string_view name = entry.longName.empty() ? std::string_view(&entry.shortName, 1)
                                                 : std::string_view(entry.longName);
  std::memcpy(at, name.data(), std::min<std::size_t>(name.size(), 8));
}

// The local set of the session's host page (819 for ISO-8859-1, 912 for ISO-8859-2, ...).
std::uint16_t localCodePage(const tn3270::CodePage& page) {
  return page.localSet;
}

}  // namespace

// Answers 9 when the table names no session (or could not be read): "no host sessions".
ReturnCode querySessions(Application& app, Call& call) {
  const sessions::SessionTable& table = app.table();
  if (table.sessions.empty()) return kRcSystemError;
  std::size_t count = table.sessions.size();
  std::size_t needed = count * kSessionEntrySize;
  ReturnCode rc = kRcOk;
  if (call.length < needed || call.capacity < needed) {
    rc = kRcBadParameter;
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const sessions::SessionEntry& entry = table.sessions[i];
      char* at = call.data + i * kSessionEntrySize;
      at[0] = entry.shortName;
      putLongName(at + 1, entry);
      at[9] = 'H';
      ScreenGeometry size =
          app.parms.configuredSize ? app.configuredGeometry(entry) : app.geometry(entry.shortName);
      putWord(at + 10, size.size());
    }
  }
  call.length = std::uint16_t(count);
  return rc;
}

ReturnCode querySystem(Application& app, Call& call) {
  if (call.length < kSystemSize || call.capacity < kSystemSize) return kRcBadParameter;
  char* out = call.data;
  std::memset(out, ' ', kSystemSize);
  out[0] = '1';                    // EHLLAPI version
  std::memcpy(out + 1, "01", 2);   // level
  out[12] = 'U';                   // hardware base: unable to determine
  out[13] = 'E';                   // control program type
  std::memcpy(out + 16, "10", 2);  // control program version and level
  std::memset(out + 19, 0, 10);    // system error words, model, submodel
  const sessions::SessionEntry* connected = app.connected != 0 ? app.entry(app.connected) : nullptr;
  putWord(out + 29, localCodePage(connected != nullptr ? *connected->options.codePage
                                                       : tn3270::defaultCodePage()));
  std::memset(out + 31, 0, 4);  // monitor type, reserved
  return kRcOk;
}

ReturnCode querySessionStatus(Application& app, Call& call) {
  if (call.length < kStatusSize || call.capacity < kStatusSize) return kRcBadParameter;
  char letter = call.byte(0) == '*' ? ' ' : call.byte(0);
  std::optional<char> psid = app.namedSession(letter);
  if (!psid) return kRcNotConnected;
  const sessions::SessionEntry* entry = app.entry(*psid);
  ScreenGeometry size = app.geometry(*psid);
  char* out = call.data;
  out[0] = *psid;
  putLongName(out + 1, *entry);
  out[9] = 'D';                                              // 3270 display
  out[10] = char(entry->options.model.extended ? 0x80 : 0);  // extended attributes
  putWord(out + 11, size.rows);
  putWord(out + 13, size.columns);
  putWord(out + 15, entry->options.codePage->number);
  out[17] = 0;
  if (call.length >= kStatusWithLuSize && call.capacity >= kStatusWithLuSize) {
    HostSession* session = app.live(*psid);
    const bool open = session != nullptr;
    // The status words alone: no copy of the screen.
    const tn3270::Oia oia = open ? session->status().oia : tn3270::Oia{};
    const std::string& lu = oia.luName;
    std::memset(out + 18, ' ', 8);
    std::memcpy(out + 18, lu.data(), std::min<std::size_t>(lu.size(), 8));
    // S: TLS (tn3270s:// or START_TLS); N: plain text; a blank when the session is not open.
    if (call.length >= kStatusWithSecuritySize && call.capacity >= kStatusWithSecuritySize)
      out[26] = !open ? ' ' : oia.tls ? 'S' : 'N';
  }
  return kRcOk;
}

}  // namespace ehllapi
