// The meanings of return codes by function and by the state the call left behind; the rows
// the live sessions of explained_calls_test do not reach easily.
#include "ehllapi/return_code_meanings.h"

#include <gtest/gtest.h>

#include "ehllapi/hllapi.h"

namespace ehllapi {
namespace {

struct Case {
  std::uint16_t function;
  std::uint16_t returnCode;
  FailureState state;
  std::string meaning;
};

TEST(ReturnCodeMeanings, DependOnTheFunctionAndTheStateLeftBehind) {
  const Case cases[] = {
      {HLLAPI_WAIT,
       4,
       {.connected = 'A', .lockMarker = "X SYSTEM"},
       "WAIT 4: the keyboard stayed locked (X SYSTEM) for the whole wait: the host has not "
       "answered"},
      // The keyboard came free before the state was looked at: no marker.
      {HLLAPI_WAIT,
       4,
       {.connected = 'A'},
       "WAIT 4: the keyboard stayed locked for the whole wait: the host has not answered"},
      {HLLAPI_SENDKEY,
       5,
       {.connected = 'B', .lockMarker = "X TAKEN"},
       "SENDKEY 5: the keys were refused: a person has taken the session over at a terminal"},
      {HLLAPI_COPY_OIA,
       5,
       {.connected = 'A', .lockMarker = "X TAKEN"},
       "COPY_OIA 5: a person has taken the session over at a terminal"},
      {HLLAPI_COPY_PS,
       1,
       {.connected = 'C', .hostLost = true},
       "COPY_PS 1: the host connection of session C has ended: CONNECT_PS (1) opens it again"},
      {HLLAPI_CONNECT_PS,
       9,
       {.tableBroken = true},
       "CONNECT_PS 9: the session table has errors, reported when it was read"},
      {HLLAPI_CONNECT_PS, 9, {}, "CONNECT_PS 9: the session could not be opened"},
      {HLLAPI_QUERY_SESSIONS, 9, {}, "QUERY_SESSIONS 9: the session table names no session"},
      {HLLAPI_RESET_SYSTEM, 9, {}, "RESET_SYSTEM 9: a system error"},
      {HLLAPI_RECEIVE_FILE,
       27,
       {},
       "RECEIVE_FILE 27: the transfer was cancelled: its TIMEOUT= ran out, or "
       "CANCEL_FILE_TRANSFER (92) stopped it"},
      {HLLAPI_RECEIVE_FILE,
       17,
       {},
       "RECEIVE_FILE 17: the host ended the transfer with its message number 17"},
      {HLLAPI_SEND_FILE, 302, {}, "SEND_FILE 302: a local file failed: OS/2 error code 2"},
      {HLLAPI_SEND_FILE, 5, {}, "SEND_FILE 5: the local file cannot be read or made"},
      {HLLAPI_GET_KEY, 25, {}, "GET_KEY 25: no key is waiting"},
      {HLLAPI_QUERY_HOST_UPDATE,
       22,
       {},
       "QUERY_HOST_UPDATE 22: the host changed the presentation space since the last query"},
      {HLLAPI_CHANGE_WINDOW_NAME,
       1,
       {},
       "CHANGE_WINDOW_NAME 1: no such session, or not connected to its window services: "
       "CONNECT_PM_SRVCS (101) first"},
      {HLLAPI_SEARCH_PS,
       31,
       {},
       "SEARCH_PS 31: a return code with no meaning known for this function"},
      {200, 10, {}, "function 200 10: no such function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meaning);
    EXPECT_EQ(explainReturnCode(c.function, c.returnCode, c.state), c.meaning);
  }
}

}  // namespace
}  // namespace ehllapi
