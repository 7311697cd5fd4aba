#include "ehllapi/return_code_meanings.h"

#include "ehllapi/function_table.h"

namespace ehllapi {
namespace {

// The state a row asks for besides its function and code.
enum class When : std::uint8_t {
  Always,
  HostLost,     // the connected session's host connection has ended
  TakenOver,    // a person has taken the session over at a terminal
  TableBroken,  // the session table could not be read whole
};

struct Meaning {
  std::uint16_t firstFunction, lastFunction;
  std::uint16_t firstCode, lastCode;
  When when;
  // {lock} is " (marker)" while the keyboard is locked, else nothing; {ps} the connected
  // session's letter; {n} the code; {os} the code less 300.
  std::string_view text;
};

constexpr std::uint16_t kAny = 0xFFFF;

constexpr Meaning only(std::uint16_t function, std::uint16_t code, std::string_view text,
                       When when = When::Always) {
  return {function, function, code, code, when, text};
}
constexpr Meaning some(std::uint16_t first, std::uint16_t last, std::uint16_t code,
                       std::string_view text, When when = When::Always) {
  return {first, last, code, code, when, text};
}
constexpr Meaning every(std::uint16_t code, std::string_view text, When when = When::Always) {
  return {0, kAny, code, code, when, text};
}

// The first row that fits is the meaning: a function's own rows come before the rows for
// every function, but a broken session table explains any system error.
constexpr Meaning kMeanings[] = {
    every(9, "the session table has errors, reported when it was read", When::TableBroken),
    only(HLLAPI_CONNECT_PS, 1, "no session of the session table has that short name"),
    only(HLLAPI_CONNECT_PS, 4,
         "connected, but the keyboard is locked{lock}: WAIT (4) waits for it"),
    only(HLLAPI_CONNECT_PS, 5, "connected, but a person has taken the session over at a terminal",
         When::TakenOver),
    only(HLLAPI_CONNECT_PS, 5,
         "connected, but input is inhibited{lock}: Reset (@R) clears an operator error"),
    only(HLLAPI_CONNECT_PS, 9, "the session could not be opened"),
    only(HLLAPI_CONNECT_PS, 11,
         "the session is in use by another program whose sharing does not allow this one"),
    only(HLLAPI_DISCONNECT_PS, 1, "not connected to a session"),
    only(HLLAPI_SENDKEY, 2, "no keys, or more than 255 bytes of them"),
    only(HLLAPI_SENDKEY, 4,
         "not every key was sent: the keyboard is locked{lock}: WAIT (4) waits "
         "for it"),
    only(HLLAPI_SENDKEY, 5,
         "the keys were refused: a person has taken the session over at a "
         "terminal",
         When::TakenOver),
    only(HLLAPI_SENDKEY, 5,
         "the keys were refused: input is inhibited{lock} (an operator error, or a protected "
         "field): Reset (@R), or AUTORESET, clears it"),
    only(HLLAPI_WAIT, 4,
         "the keyboard stayed locked{lock} for the whole wait: the host has not "
         "answered"),
    only(HLLAPI_WAIT, 5, "the keyboard is locked{lock} by an operator error: Reset (@R) clears it"),
    only(HLLAPI_COPY_PS, 6,
         "the data area is smaller than the presentation space: what fits was copied"),
    only(HLLAPI_COPY_PS_TO_STR, 2,
         "the length is 0 or runs past the end of the presentation space"),
    only(HLLAPI_COPY_OIA, 2, "the length word is below 103"),
    only(HLLAPI_SEARCH_PS, 2, "the string to search for is empty"),
    only(HLLAPI_SEARCH_PS, 24, "the string is not in the presentation space"),
    only(HLLAPI_SET_SESSION_PARMS, 2,
         "an option is not known: the length word now counts the bytes before it"),
    only(HLLAPI_QUERY_SESSIONS, 2,
         "the length word leaves fewer than 12 bytes for each session: it now holds their number"),
    only(HLLAPI_QUERY_SESSIONS, 9, "the session table names no session"),
    only(HLLAPI_RESERVE, 5, "the keyboard cannot be reserved: input is inhibited{lock}"),
    only(HLLAPI_PAUSE, 26, "a host update ended the pause early (IPAUSE)"),
    only(HLLAPI_QUERY_FIELD_ATTR, 24, "the presentation space is unformatted: it has no fields"),
    some(HLLAPI_COPY_STR_TO_PS, HLLAPI_COPY_STR_TO_FIELD, 2, "the string is empty"),
    some(HLLAPI_COPY_STR_TO_PS, HLLAPI_COPY_STR_TO_FIELD, 4,
         "nothing was copied: a person kept the session taken over at a terminal"),
    some(HLLAPI_COPY_STR_TO_PS, HLLAPI_COPY_STR_TO_FIELD, 5,
         "the target is protected, or input is inhibited{lock}"),
    some(HLLAPI_COPY_STR_TO_PS, HLLAPI_COPY_STR_TO_FIELD, 6,
         "the string is longer than the room for it: what fits was copied"),
    only(HLLAPI_COPY_PS_TO_CLIPBOARD, 2,
         "the length is 0 or runs past the end of the presentation space"),
    only(HLLAPI_PASTE_CLIPBOARD_TO_PS, 2, "the length is 0, or the clipboard holds no text"),
    only(HLLAPI_PASTE_CLIPBOARD_TO_PS, 6,
         "the clipboard's text is longer than the length or the room for it: what fits was "
         "pasted"),
    some(HLLAPI_COPY_PS_TO_CLIPBOARD, HLLAPI_PASTE_CLIPBOARD_TO_PS, 10,
         "no desktop clipboard can be reached: wl-copy and wl-paste (Wayland), xclip or xsel "
         "(X11)"),
    only(HLLAPI_QUERY_SYSTEM, 2, "the length word is below 35"),
    only(HLLAPI_QUERY_SESSION_STATUS, 2, "the length word is below 18"),
    only(HLLAPI_START_HOST_NOTIFY, 2, "the event byte is not P, O or B"),
    some(HLLAPI_QUERY_HOST_UPDATE, HLLAPI_STOP_HOST_NOTIFY, 8,
         "START_HOST_NOTIFY (23) was not given for this session"),
    only(HLLAPI_QUERY_HOST_UPDATE, 21, "the host changed the OIA since the last query"),
    only(HLLAPI_QUERY_HOST_UPDATE, 22,
         "the host changed the presentation space since the last query"),
    only(HLLAPI_QUERY_HOST_UPDATE, 23,
         "the host changed the presentation space and the OIA since the last query"),
    only(HLLAPI_SEARCH_FIELD, 2, "the string to search for is empty"),
    only(HLLAPI_SEARCH_FIELD, 24,
         "the string is not in the field, or the presentation space is unformatted"),
    some(HLLAPI_FIND_FIELD_POS, HLLAPI_FIND_FIELD_LEN, 2,
         "the option is not T, P or N, followed by a blank, P or U"),
    some(HLLAPI_FIND_FIELD_POS, HLLAPI_FIND_FIELD_LEN, 24,
         "no such field, or the presentation space is unformatted"),
    some(HLLAPI_COPY_STR_TO_FIELD, HLLAPI_COPY_FIELD_TO_STR, 24,
         "the presentation space is unformatted: it has no fields"),
    only(HLLAPI_COPY_FIELD_TO_STR, 2, "the length is 0"),
    only(HLLAPI_COPY_FIELD_TO_STR, 6,
         "the field and the length differ in size: what fits was copied"),
    only(HLLAPI_SET_CURSOR, 4, "the host has the keyboard{lock}: WAIT (4) waits for it"),
    some(HLLAPI_QUERY_CLOSE_INTERCEPT, HLLAPI_STOP_CLOSE_INTERCEPT, 8,
         "START_CLOSE_INTERCEPT (41) was not given for this session"),
    only(HLLAPI_QUERY_CLOSE_INTERCEPT, 26, "a person asked at a terminal to close the session"),
    only(HLLAPI_START_KEY_INTERCEPT, 2,
         "the option is not D or L, or the length word is below 32 (the key queue)"),
    some(HLLAPI_GET_KEY, HLLAPI_STOP_KEY_INTERCEPT, 8,
         "START_KEY_INTERCEPT (50) was not given for this session, or it has ended"),
    only(HLLAPI_GET_KEY, 2, "the data area is too small for a key"),
    only(HLLAPI_GET_KEY, 20, "the key has no mnemonic"),
    only(HLLAPI_GET_KEY, 25, "no key is waiting"),
    only(HLLAPI_GET_KEY, 31, "the key queue was full: keys were lost"),
    only(HLLAPI_POST_INTERCEPT_STATUS, 2, "the status is not A or R"),
    only(HLLAPI_LOCK_PS_API, 1, "no such session, or it is not open: CONNECT_PS (1) first"),
    only(HLLAPI_LOCK_PS_API, 2,
         "the length is below 3, or the bytes after the PSID are not L with R or Q, or U"),
    only(HLLAPI_LOCK_PS_API, 43,
         "another program holds the lock (at a lock), or this one holds none (at an unlock)"),
    only(HLLAPI_START_COMM_NOTIFY, 2, "the option is not C (or A or M, followed by C)"),
    some(HLLAPI_QUERY_COMM_EVENT, HLLAPI_STOP_COMM_NOTIFY, 8,
         "START_COMM_NOTIFY (80) was not given for this session"),
    only(HLLAPI_QUERY_COMM_EVENT, 21, "the host connection came up since the last query"),
    only(HLLAPI_QUERY_COMM_EVENT, 22, "the host connection went down since the last query"),
    some(HLLAPI_START_COMM_NOTIFY, HLLAPI_STOP_COMM_NOTIFY, 1,
         "no such session: the data string names none of the session table (a blank names "
         "the connected one)"),
    only(HLLAPI_STORAGE_MGR, 10, "STORAGE_MGR is not supported: no shared storage is needed"),
    some(HLLAPI_SEND_FILE, HLLAPI_RECEIVE_FILE, 2,
         "the transfer command is empty, too long or not understood"),
    some(HLLAPI_SEND_FILE, HLLAPI_RECEIVE_FILE, 5, "the local file cannot be read or made"),
    some(HLLAPI_SEND_FILE, HLLAPI_RECEIVE_FILE, 9, "the transfer failed"),
    some(HLLAPI_SEND_FILE, HLLAPI_RECEIVE_FILE, 27,
         "the transfer was cancelled: its TIMEOUT= ran out, or CANCEL_FILE_TRANSFER (92) "
         "stopped it"),
    {HLLAPI_SEND_FILE, HLLAPI_RECEIVE_FILE, 1, 299, When::Always,
     "the host ended the transfer with its message number {n}"},
    {HLLAPI_SEND_FILE, HLLAPI_RECEIVE_FILE, 300, kAny, When::Always,
     "a local file failed: OS/2 error code {os}"},
    only(HLLAPI_CANCEL_FILE_TRANSFER, 1, "the data string's first byte is no session letter"),
    only(HLLAPI_CANCEL_FILE_TRANSFER, 8,
         "no SEND_FILE (90) or RECEIVE_FILE (91) of this program runs on that session: "
         "the call comes from another thread while the transfer's call waits"),
    some(HLLAPI_CONNECT_PM_SRVCS, HLLAPI_CHANGE_WINDOW_NAME, 2, "an option is not valid"),
    only(HLLAPI_QUERY_WINDOW_COORDS, 9, "the data area is smaller than 17 bytes"),
    only(HLLAPI_START_PLAYING_MACRO, 2,
         "the length word leaves no name after the two reserved bytes, or a macro is playing "
         "already"),

    every(1, "the host connection of session {ps} has ended: CONNECT_PS (1) opens it again",
          When::HostLost),
    some(HLLAPI_QUERY_SESSION_STATUS, HLLAPI_STOP_HOST_NOTIFY, 1,
         "no such session: the data string names none of the session table (a blank names "
         "the connected one)"),
    some(HLLAPI_START_CLOSE_INTERCEPT, HLLAPI_STOP_KEY_INTERCEPT, 1,
         "no such session: the data string names none of the session table (a blank names "
         "the connected one)"),
    some(HLLAPI_CONNECT_PM_SRVCS, HLLAPI_CHANGE_WINDOW_NAME, 1,
         "no such session, or not connected to its window services: CONNECT_PM_SRVCS (101) "
         "first"),
    every(1, "not connected to a session: CONNECT_PS (1) first"),
    every(2, "a parameter is not valid"),
    every(4, "the keyboard is locked{lock}: the host has not finished; WAIT (4) waits for it"),
    every(5, "a person has taken the session over at a terminal", When::TakenOver),
    every(5, "input is inhibited{lock}: Reset (@R) clears an operator error"),
    every(6, "the data did not fit: what fits was copied"),
    every(7, "the position is outside the presentation space"),
    every(9, "a system error"),
    every(10, "no such function"),
    every(11, "the session is in use by another program"),
    every(12, "the session has stopped"),
    every(24, "not found"),
};

bool holds(When when, const FailureState& state) {
  switch (when) {
    case When::Always:
      return true;
    case When::HostLost:
      return state.connected != 0 && state.hostLost;
    case When::TakenOver:
      return state.lockMarker == "X TAKEN";
    case When::TableBroken:
      return state.tableBroken;
  }
  return false;
}

std::string filledIn(std::string_view text, std::uint16_t returnCode, const FailureState& state) {
  std::string out;
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    out += text.substr(0, open);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) {
      out += text.substr(open);
      break;
    }
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (name == "lock" && !state.lockMarker.empty()) {
      out += " (" + std::string(state.lockMarker) + ")";
    } else if (name == "ps") {
      out += state.connected;
    } else if (name == "n") {
      out += std::to_string(returnCode);
    } else if (name == "os") {
      out += std::to_string(returnCode - HLLAPI_RC_TRANSFER_SYSTEM_BASE);
    }
    text.remove_prefix(close + 1);
  }
  return out;
}

}  // namespace

std::string explainReturnCode(std::uint16_t function, std::uint16_t returnCode,
                              const FailureState& state) {
  const FunctionFacts* facts = findFunction(function);
  std::string line =
      facts != nullptr ? std::string(facts->name) : "function " + std::to_string(function);
  line += " " + std::to_string(returnCode) + ": ";
  if (facts == nullptr) return line + "no such function";
  for (const Meaning& m : kMeanings) {
    if (function < m.firstFunction || function > m.lastFunction) continue;
    if (returnCode < m.firstCode || returnCode > m.lastCode) continue;
    if (!holds(m.when, state)) continue;
    return line + filledIn(m.text, returnCode, state);
  }
  return line + "a return code with no meaning known for this function";
}

}  // namespace ehllapi
