// The EHLLAPI functions, one row each: the number, the text name, and what callers need to
// know of the function before they call it. The library's dispatch, the interpreter's name
// lookup, its help screens, its checks of a command line and its AutoWait all read these rows.
// The table is plain data with no code behind it, so that a program links none of the
// library by reading it.
//
//   const ehllapi::FunctionFacts* facts = ehllapi::findFunction(HLLAPI_COPY_PS);
//   facts->name               // "COPY_PS"
//   facts->takesData()        // false: COPY_PS reads nothing from the data buffer
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ehllapi/hllapi.h"

namespace ehllapi {

// The facts of a row, as bits. A row with none takes data from the buffer, reads its length
// word as input only, is followed by AutoWait and puts a return code in the position word.
enum FunctionFact : std::uint8_t {
  kTakesNoData = 1 << 0,         // reads nothing from the data buffer
  kLengthCountsReturn = 1 << 1,  // the length word is how many bytes come back in the buffer
  kNoAutoWait = 1 << 2,          // AutoWait makes no WAIT after it
  kStatusInPosition = 1 << 3,    // the position word carries a status, not a return code
  kTransferCodes = 1 << 4,       // 3 and 4 say the transfer finished, not that it failed
  kBesideOtherCalls = 1 << 5,    // runs while another thread's call is under way
  kNotInCodeList = 1 << 6,       // added by the PC emulators: the help's code list has the 45
};

struct FunctionFacts {
  std::uint16_t number;
  std::string_view name;
  std::uint8_t facts = 0;

  constexpr bool takesData() const { return (facts & kTakesNoData) == 0; }
  constexpr bool lengthCountsReturn() const { return (facts & kLengthCountsReturn) != 0; }
  constexpr bool autoWaitFollows() const { return (facts & kNoAutoWait) == 0; }
  constexpr bool statusInPosition() const { return (facts & kStatusInPosition) != 0; }
  constexpr bool besideOtherCalls() const { return (facts & kBesideOtherCalls) != 0; }
  constexpr bool inCodeList() const { return (facts & kNotInCodeList) == 0; }
  // The call did what it was asked: its return code is 0 or one that reports success.
  constexpr bool succeeded(std::uint16_t returnCode) const {
    if (returnCode == HLLAPI_RC_OK || statusInPosition()) return true;
    return (facts & kTransferCodes) != 0 && (returnCode == HLLAPI_RC_TRANSFER_COMPLETE ||
                                             returnCode == HLLAPI_RC_TRANSFER_SEGMENTED);
  }
};

// In ascending function number.
inline constexpr std::array<FunctionFacts, 54> kFunctions = {{
    {HLLAPI_CONNECT_PS, "CONNECT_PS"},
    {HLLAPI_DISCONNECT_PS, "DISCONNECT_PS", kTakesNoData | kNoAutoWait},
    {HLLAPI_SENDKEY, "SENDKEY"},
    {HLLAPI_WAIT, "WAIT", kTakesNoData},
    {HLLAPI_COPY_PS, "COPY_PS", kTakesNoData},
    {HLLAPI_SEARCH_PS, "SEARCH_PS"},
    {HLLAPI_QUERY_CURSOR_LOC, "QUERY_CURSOR_LOC", kTakesNoData},
    {HLLAPI_COPY_PS_TO_STR, "COPY_PS_TO_STR", kLengthCountsReturn},
    {HLLAPI_SET_SESSION_PARMS, "SET_SESSION_PARMS"},
    {HLLAPI_QUERY_SESSIONS, "QUERY_SESSIONS", kLengthCountsReturn},
    {HLLAPI_RESERVE, "RESERVE", kTakesNoData},
    {HLLAPI_RELEASE, "RELEASE", kTakesNoData},
    {HLLAPI_COPY_OIA, "COPY_OIA"},
    {HLLAPI_QUERY_FIELD_ATTR, "QUERY_FIELD_ATTR"},
    {HLLAPI_COPY_STR_TO_PS, "COPY_STR_TO_PS"},
    {HLLAPI_STORAGE_MGR, "STORAGE_MGR"},
    {HLLAPI_PAUSE, "PAUSE"},
    {HLLAPI_QUERY_SYSTEM, "QUERY_SYSTEM"},
    {HLLAPI_RESET_SYSTEM, "RESET_SYSTEM", kTakesNoData | kNoAutoWait},
    {HLLAPI_QUERY_SESSION_STATUS, "QUERY_SESSION_STATUS", kNoAutoWait},
    {HLLAPI_START_HOST_NOTIFY, "START_HOST_NOTIFY", kNoAutoWait},
    {HLLAPI_QUERY_HOST_UPDATE, "QUERY_HOST_UPDATE", kNoAutoWait},
    {HLLAPI_STOP_HOST_NOTIFY, "STOP_HOST_NOTIFY", kNoAutoWait},
    {HLLAPI_SEARCH_FIELD, "SEARCH_FIELD"},
    {HLLAPI_FIND_FIELD_POS, "FIND_FIELD_POS"},
    {HLLAPI_FIND_FIELD_LEN, "FIND_FIELD_LEN"},
    {HLLAPI_COPY_STR_TO_FIELD, "COPY_STR_TO_FIELD"},
    {HLLAPI_COPY_FIELD_TO_STR, "COPY_FIELD_TO_STR", kLengthCountsReturn},
    {HLLAPI_COPY_PS_TO_CLIPBOARD, "COPY_PS_TO_CLIPBOARD", kTakesNoData | kNotInCodeList},
    {HLLAPI_PASTE_CLIPBOARD_TO_PS, "PASTE_CLIPBOARD_TO_PS", kTakesNoData | kNotInCodeList},
    {HLLAPI_SET_CURSOR, "SET_CURSOR"},
    {HLLAPI_START_CLOSE_INTERCEPT, "START_CLOSE_INTERCEPT"},
    {HLLAPI_QUERY_CLOSE_INTERCEPT, "QUERY_CLOSE_INTERCEPT"},
    {HLLAPI_STOP_CLOSE_INTERCEPT, "STOP_CLOSE_INTERCEPT"},
    {HLLAPI_START_KEY_INTERCEPT, "START_KEY_INTERCEPT"},
    {HLLAPI_GET_KEY, "GET_KEY"},
    {HLLAPI_POST_INTERCEPT_STATUS, "POST_INTERCEPT_STATUS"},
    {HLLAPI_STOP_KEY_INTERCEPT, "STOP_KEY_INTERCEPT"},
    {HLLAPI_LOCK_PS_API, "LOCK_PS_API", kNoAutoWait | kNotInCodeList},
    {HLLAPI_START_COMM_NOTIFY, "START_COMM_NOTIFY", kNoAutoWait | kNotInCodeList},
    {HLLAPI_QUERY_COMM_EVENT, "QUERY_COMM_EVENT", kNoAutoWait | kNotInCodeList},
    {HLLAPI_STOP_COMM_NOTIFY, "STOP_COMM_NOTIFY", kNoAutoWait | kNotInCodeList},
    {HLLAPI_SEND_FILE, "SEND_FILE", kNoAutoWait | kTransferCodes},
    {HLLAPI_RECEIVE_FILE, "RECEIVE_FILE", kNoAutoWait | kTransferCodes},
    {HLLAPI_CANCEL_FILE_TRANSFER, "CANCEL_FILE_TRANSFER",
     kNoAutoWait | kBesideOtherCalls | kNotInCodeList},
    {HLLAPI_CONVERT_POS_ROW_COL, "CONVERT_POS_ROW_COL", kStatusInPosition},
    {HLLAPI_CONNECT_PM_SRVCS, "CONNECT_PM_SRVCS", kNoAutoWait},
    {HLLAPI_DISCONNECT_PM_SRVCS, "DISCONNECT_PM_SRVCS", kNoAutoWait},
    {HLLAPI_QUERY_WINDOW_COORDS, "QUERY_WINDOW_COORDS", kNoAutoWait},
    {HLLAPI_PM_WINDOW_STATUS, "PM_WINDOW_STATUS", kNoAutoWait},
    {HLLAPI_CHANGE_SWITCH_NAME, "CHANGE_SWITCH_NAME", kNoAutoWait},
    {HLLAPI_CHANGE_WINDOW_NAME, "CHANGE_WINDOW_NAME", kNoAutoWait},
    {HLLAPI_START_PLAYING_MACRO, "START_PLAYING_MACRO", kNotInCodeList},
    {HLLAPI_GET_REQUEST_COMPLETION, "GET_REQUEST_COMPLETION",
     kNoAutoWait | kBesideOtherCalls | kNotInCodeList},
}};

// The row of a function number, or nullptr.
constexpr const FunctionFacts* findFunction(unsigned long number) {
  for (const FunctionFacts& row : kFunctions) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

// The row whose name is the longest one that text begins with (names are upper case), or
// nullptr: the command language's name lookup.
constexpr const FunctionFacts* findFunctionNamed(std::string_view text) {
  const FunctionFacts* found = nullptr;
  for (const FunctionFacts& row : kFunctions) {
    if (text.starts_with(row.name) && (found == nullptr || row.name.size() > found->name.size()))
      found = &row;
  }
  return found;
}

inline constexpr std::uint16_t kHighestFunctionNumber = kFunctions.back().number;

static_assert(
    [] {
      for (std::size_t i = 1; i < kFunctions.size(); ++i) {
        if (kFunctions[i - 1].number >= kFunctions[i].number) return false;
      }
      return true;
    }(),
    "the rows are in ascending function number");

}  // namespace ehllapi
