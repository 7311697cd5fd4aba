// The entry points: look the function up, run its handler on the application's state, put
// its answer in the position word; hllapiExplained also says on standard error why a call
// failed, and hllapi takes the enhanced convention's int words and data layouts. Calls are
// serialised, so a program with several threads sees one call at a time; CANCEL_FILE_TRANSFER
// and GET_REQUEST_COMPLETION run beside the call under way, which they are there to stop or to
// wait for. hllapiAsync runs a call on a thread of its own (ehllapi/async_requests.h).
#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>

#include "ehllapi/dispatch.h"
#include "ehllapi/enhanced_layouts.h"
#include "ehllapi/function_table.h"
#include "ehllapi/functions.h"
#include "ehllapi/hllapi.h"
#include "ehllapi/oia_image.h"
#include "ehllapi/return_code_meanings.h"
#include "sessions/report.h"

namespace {

using ehllapi::Application;
using ehllapi::Call;
using ehllapi::ReturnCode;

using Handler = ReturnCode (*)(Application&, Call&);

// The number serves only the compile-time check below; a call reaches its handler by the row's
// index, never by searching this table.
struct HandlerRow {
  std::uint16_t number;
  Handler run;
};

// The handler of each row of the function table, in the table's order.
constexpr HandlerRow kHandlers[] = {
    {HLLAPI_CONNECT_PS, ehllapi::connectPs},
    {HLLAPI_DISCONNECT_PS, ehllapi::disconnectPs},
    {HLLAPI_SENDKEY, ehllapi::sendKey},
    {HLLAPI_WAIT, ehllapi::wait},
    {HLLAPI_COPY_PS, ehllapi::copyPs},
    {HLLAPI_SEARCH_PS, ehllapi::searchPs},
    {HLLAPI_QUERY_CURSOR_LOC, ehllapi::queryCursorLoc},
    {HLLAPI_COPY_PS_TO_STR, ehllapi::copyPsToStr},
    {HLLAPI_SET_SESSION_PARMS, ehllapi::setSessionParms},
    {HLLAPI_QUERY_SESSIONS, ehllapi::querySessions},
    {HLLAPI_RESERVE, ehllapi::reserve},
    {HLLAPI_RELEASE, ehllapi::release},
    {HLLAPI_COPY_OIA, ehllapi::copyOia},
    {HLLAPI_QUERY_FIELD_ATTR, ehllapi::queryFieldAttr},
    {HLLAPI_COPY_STR_TO_PS, ehllapi::copyStrToPs},
    {HLLAPI_STORAGE_MGR, ehllapi::storageManager},
    {HLLAPI_PAUSE, ehllapi::pause},
    {HLLAPI_QUERY_SYSTEM, ehllapi::querySystem},
    {HLLAPI_RESET_SYSTEM, ehllapi::resetSystem},
    {HLLAPI_QUERY_SESSION_STATUS, ehllapi::querySessionStatus},
    {HLLAPI_START_HOST_NOTIFY, ehllapi::startHostNotify},
    {HLLAPI_QUERY_HOST_UPDATE, ehllapi::queryHostUpdate},
    {HLLAPI_STOP_HOST_NOTIFY, ehllapi::stopHostNotify},
    {HLLAPI_SEARCH_FIELD, ehllapi::searchField},
    {HLLAPI_FIND_FIELD_POS, ehllapi::findFieldPos},
    {HLLAPI_FIND_FIELD_LEN, ehllapi::findFieldLen},
    {HLLAPI_COPY_STR_TO_FIELD, ehllapi::copyStrToField},
    {HLLAPI_COPY_FIELD_TO_STR, ehllapi::copyFieldToStr},
    {HLLAPI_COPY_PS_TO_CLIPBOARD, ehllapi::copyPsToClipboard},
    {HLLAPI_PASTE_CLIPBOARD_TO_PS, ehllapi::pasteClipboardToPs},
    {HLLAPI_SET_CURSOR, ehllapi::setCursor},
    {HLLAPI_START_CLOSE_INTERCEPT, ehllapi::startCloseIntercept},
    {HLLAPI_QUERY_CLOSE_INTERCEPT, ehllapi::queryCloseIntercept},
    {HLLAPI_STOP_CLOSE_INTERCEPT, ehllapi::stopCloseIntercept},
    {HLLAPI_START_KEY_INTERCEPT, ehllapi::startKeyIntercept},
    {HLLAPI_GET_KEY, ehllapi::getKey},
    {HLLAPI_POST_INTERCEPT_STATUS, ehllapi::postInterceptStatus},
    {HLLAPI_STOP_KEY_INTERCEPT, ehllapi::stopKeyIntercept},
    {HLLAPI_LOCK_PS_API, ehllapi::lockPsApi},
    {HLLAPI_START_COMM_NOTIFY, ehllapi::startCommNotify},
    {HLLAPI_QUERY_COMM_EVENT, ehllapi::queryCommEvent},
    {HLLAPI_STOP_COMM_NOTIFY, ehllapi::stopCommNotify},
    {HLLAPI_SEND_FILE, ehllapi::sendFile},
    {HLLAPI_RECEIVE_FILE, ehllapi::receiveFile},
    {HLLAPI_CANCEL_FILE_TRANSFER, ehllapi::cancelFileTransfer},
    {HLLAPI_CONVERT_POS_ROW_COL, ehllapi::convertPosRowCol},
    {HLLAPI_CONNECT_PM_SRVCS, ehllapi::connectPmServices},
    {HLLAPI_DISCONNECT_PM_SRVCS, ehllapi::disconnectPmServices},
    {HLLAPI_QUERY_WINDOW_COORDS, ehllapi::queryWindowCoords},
    {HLLAPI_PM_WINDOW_STATUS, ehllapi::pmWindowStatus},
    {HLLAPI_CHANGE_SWITCH_NAME, ehllapi::changeSwitchName},
    {HLLAPI_CHANGE_WINDOW_NAME, ehllapi::changeWindowName},
    {HLLAPI_START_PLAYING_MACRO, ehllapi::startPlayingMacro},
    {HLLAPI_GET_REQUEST_COMPLETION, ehllapi::getRequestCompletion},
};

// A row added, removed or moved in one table alone stops the build. The sizes are compared first
// so that the loop cannot index past the shorter table. Only numbers are compared, so pairing a
// number with the wrong handler would still compile.
static_assert(
    [] {
      if (std::size(kHandlers) != ehllapi::kFunctions.size()) return false;
      for (std::size_t i = 0; i < std::size(kHandlers); ++i) {
        if (kHandlers[i].number != ehllapi::kFunctions[i].number) return false;
      }
      return true;
    }(),
    "one handler for each row of the function table, in its order");

// Application has no locking of its own, so this one mutex guards all its state. It is held until
// the handler returns, which means a slow call in one thread holds up the others, and a handler
// must not call an entry point itself because the mutex is not recursive.
std::mutex callMutex;

// The lock a call holds: callMutex, but for the functions that run beside the others.
std::unique_lock<std::mutex> callLock(unsigned long function) {
  const ehllapi::FunctionFacts* row = ehllapi::findFunction(function);
  if (row != nullptr && row->besideOtherCalls()) return {};
  return std::unique_lock<std::mutex>(callMutex);
}

// One call, under the caller's lock.
void run(std::uint16_t function, char* data, std::size_t capacity, std::uint16_t* length,
         std::uint16_t* position) {
  const ehllapi::FunctionFacts* row = ehllapi::findFunction(function);
  if (row == nullptr) {
    *position = ehllapi::kRcUnsupported;
    return;
  }
  Call call{data, capacity, *length, *position};
  *position = kHandlers[row - ehllapi::kFunctions.data()].run(ehllapi::application(), call);
}

// What a failed call left behind that tells why it failed. The session table is looked at
// only for a system error, so that no other failure reads it.
ehllapi::FailureState failureState(Application& app, ReturnCode returnCode) {
  ehllapi::FailureState state;
  state.tableBroken = returnCode == ehllapi::kRcSystemError && !app.table().errors.empty();
  state.connected = app.connected;
  if (app.connected == 0) return state;
  ehllapi::HostSession* session = app.live(app.connected);
  state.hostLost = session == nullptr;
  if (session != nullptr) {
    const sessions::SessionStatus status = session->status();
    state.lockMarker = ehllapi::lockMarker(status.oia, status.takenOver);
  }
  return state;
}

// An enhanced int word as the 16-bit word the functions take: out of range, the nearest one.
std::uint16_t toWord(int value) {
  return std::uint16_t(std::clamp<int>(value, 0, UINT16_MAX));
}

// One enhanced call, under the caller's lock. A function whose data string has a layout of
// its own in the enhanced convention runs on the standard form of it.
void runEnhanced(std::uint16_t function, char* data, std::size_t capacity, int* length,
                 std::uint16_t* position) {
  std::uint16_t word = toWord(*length);
  const ehllapi::Layout* layout = ehllapi::findLayout(function, data, capacity);
  if (layout == nullptr) {
    run(function, data, capacity, &word, position);
    if (word != toWord(*length)) *length = word;
    return;
  }
  const std::size_t given = ehllapi::enhancedLength(*layout, word, capacity);
  std::array<char, HLLAPI_CLASSIC_CAPACITY> standard{};
  const std::uint16_t standardGiven = ehllapi::standardLength(*layout, given);
  std::uint16_t standardWord = layout->length == ehllapi::LengthWord::Number ? word : standardGiven;
  ehllapi::toStandard(*layout, data, given, standard.data());
  run(function, standard.data(), standard.size(), &standardWord, position);
  // The count of sessions comes back with 0 and with 2, for a buffer too small.
  const bool counted = layout->length == ehllapi::LengthWord::Sessions &&
                       (*position == ehllapi::kRcOk || *position == ehllapi::kRcBadParameter);
  // Fields the function left alone go back as they came.
  ehllapi::toEnhanced(*layout, standard.data(), standardGiven, counted ? standardWord : 0, data,
                      given);
  switch (layout->length) {
    case ehllapi::LengthWord::Size:
      break;
    case ehllapi::LengthWord::Sessions:
      if (counted) *length = standardWord;
      break;
    case ehllapi::LengthWord::Number:
      if (standardWord != word) *length = standardWord;
      break;
  }
}

}  // namespace

void ehllapi::dispatchCall(std::uint16_t function, char* data, std::size_t capacity,
                           std::uint16_t* length, std::uint16_t* position) {
  run(function, data, capacity, length, position);
}

extern "C" __attribute__((visibility("default"))) void hllapiBounded(std::uint16_t* function,
                                                                     char* data,
                                                                     std::size_t capacity,
                                                                     std::uint16_t* length,
                                                                     std::uint16_t* position) {
  if (function == nullptr || length == nullptr || position == nullptr) return;
  if (data == nullptr) capacity = 0;
  std::unique_lock<std::mutex> lock = callLock(*function);
  run(*function, data, capacity, length, position);
}

extern "C" __attribute__((visibility("default"))) void hllapiExplained(std::uint16_t* function,
                                                                       char* data,
                                                                       std::size_t capacity,
                                                                       std::uint16_t* length,
                                                                       std::uint16_t* position) {
  if (function == nullptr || length == nullptr || position == nullptr) return;
  if (data == nullptr) capacity = 0;
  std::unique_lock<std::mutex> lock = callLock(*function);
  const std::uint64_t reportedBefore = sessions::problemsReported();
  run(*function, data, capacity, length, position);
  const ehllapi::FunctionFacts* row = ehllapi::findFunction(*function);
  if (row != nullptr && row->succeeded(*position)) return;
  // A call beside another reads nothing of the application's state.
  const bool beside = row != nullptr && row->besideOtherCalls();
  Application& app = ehllapi::application();
  if (!beside && app.parms.quiet) return;
  const ehllapi::FailureState state =
      beside ? ehllapi::FailureState{} : failureState(app, *position);
  // A line the call wrote itself says more than its code.
  if (sessions::problemsReported() != reportedBefore) return;
  sessions::reportProblem(ehllapi::explainReturnCode(*function, *position, state));
}

// This form receives no buffer size, so the handlers' capacity checks measure against
// HLLAPI_CLASSIC_CAPACITY. A caller that wants its real size respected uses hllapiBounded.
extern "C" __attribute__((visibility("default"))) void HLLAPI(std::uint16_t* function, char* data,
                                                              std::uint16_t* length,
                                                              std::uint16_t* position) {
  hllapiBounded(function, data, HLLAPI_CLASSIC_CAPACITY, length, position);
}

extern "C" __attribute__((visibility("default"))) long hllapiStandard(std::uint16_t* function,
                                                                      char* data,
                                                                      std::uint16_t* length,
                                                                      std::uint16_t* position) {
  if (function == nullptr || length == nullptr || position == nullptr)
    return HLLAPI_RC_BAD_PARAMETER;
  hllapiBounded(function, data, HLLAPI_CLASSIC_CAPACITY, length, position);
  return *position;
}

extern "C" __attribute__((visibility("default"))) long hllapi(int* function, char* data,
                                                              int* length, int* position) {
  if (function == nullptr || length == nullptr || position == nullptr)
    return HLLAPI_RC_BAD_PARAMETER;
  std::uint16_t word = toWord(*position);
  {
    std::unique_lock<std::mutex> lock = callLock(std::max(*function, 0));
    if (*function < 0 || *function > UINT16_MAX) {
      word = ehllapi::kRcUnsupported;
    } else {
      runEnhanced(std::uint16_t(*function), data, data == nullptr ? 0 : HLLAPI_CLASSIC_CAPACITY,
                  length, &word);
    }
  }
  *position = word;
  return word;
}

extern "C" __attribute__((visibility("default"))) long hllapiAsync(int* function, char* data,
                                                                   int* length, int* position) {
  if (function == nullptr || length == nullptr || position == nullptr) return -1;
  if (data == nullptr || *function < 0 || *function > UINT16_MAX ||
      !ehllapi::runsAsynchronously(std::uint16_t(*function))) {
    *position = HLLAPI_RC_BAD_PARAMETER;
    return -1;
  }
  const int fd = ehllapi::startRequest(std::uint16_t(*function), data, length, position,
                                       [](std::uint16_t fn, char* area, std::size_t capacity,
                                          std::uint16_t* len, std::uint16_t* pos) {
                                         std::unique_lock<std::mutex> lock = callLock(fn);
                                         run(fn, area, capacity, len, pos);
                                       });
  if (fd < 0) *position = HLLAPI_RC_SYSTEM_ERROR;
  return fd;
}

extern "C" __attribute__((visibility("default"))) long hllapiCancelRequest(int requestId) {
  if (requestId <= 0 || requestId > UINT16_MAX) return HLLAPI_RC_NO_MATCHING_REQUEST;
  return ehllapi::cancelRequest(std::uint16_t(requestId));
}
