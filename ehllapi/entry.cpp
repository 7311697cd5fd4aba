// The entry points: look the function up, run its handler on the application's state, put
// its answer in the position word. Calls are serialised, so a program with several threads
// sees one call at a time.
#include <mutex>

#include "ehllapi/functions.h"
#include "ehllapi/hllapi.h"

namespace {

using ehllapi::Application;
using ehllapi::Call;
using ehllapi::ReturnCode;

struct FunctionRow {
  std::uint16_t number;
  ReturnCode (*handler)(Application&, Call&);
};

constexpr FunctionRow kFunctions[] = {
    {1, ehllapi::connectPs},
    {2, ehllapi::disconnectPs},
    {3, ehllapi::sendKey},
    {4, ehllapi::wait},
    {5, ehllapi::copyPs},
    {6, ehllapi::searchPs},
    {7, ehllapi::queryCursorLoc},
    {8, ehllapi::copyPsToStr},
    {9, ehllapi::setSessionParms},
    {10, ehllapi::querySessions},
    {11, ehllapi::reserve},
    {12, ehllapi::release},
    {13, ehllapi::copyOia},
    {14, ehllapi::queryFieldAttr},
    {15, ehllapi::copyStrToPs},
    {17, ehllapi::storageManager},
    {18, ehllapi::pause},
    {20, ehllapi::querySystem},
    {21, ehllapi::resetSystem},
    {22, ehllapi::querySessionStatus},
    {23, ehllapi::startHostNotify},
    {24, ehllapi::queryHostUpdate},
    {25, ehllapi::stopHostNotify},
    {30, ehllapi::searchField},
    {31, ehllapi::findFieldPos},
    {32, ehllapi::findFieldLen},
    {33, ehllapi::copyStrToField},
    {34, ehllapi::copyFieldToStr},
    {40, ehllapi::setCursor},
    {41, ehllapi::startCloseIntercept},
    {42, ehllapi::queryCloseIntercept},
    {43, ehllapi::stopCloseIntercept},
    {50, ehllapi::startKeyIntercept},
    {51, ehllapi::getKey},
    {52, ehllapi::postInterceptStatus},
    {53, ehllapi::stopKeyIntercept},
    {90, ehllapi::sendFile},
    {91, ehllapi::receiveFile},
    {99, ehllapi::convertPosRowCol},
    {101, ehllapi::connectPmServices},
    {102, ehllapi::disconnectPmServices},
    {103, ehllapi::queryWindowCoords},
    {104, ehllapi::pmWindowStatus},
    {105, ehllapi::changeSwitchName},
    {106, ehllapi::changeWindowName},
};

std::mutex callMutex;

}  // namespace

extern "C" __attribute__((visibility("default"))) void hllapiBounded(std::uint16_t* function,
                                                                     char* data,
                                                                     std::size_t capacity,
                                                                     std::uint16_t* length,
                                                                     std::uint16_t* position) {
  if (function == nullptr || length == nullptr || position == nullptr) return;
  if (data == nullptr) capacity = 0;
  std::lock_guard<std::mutex> lock(callMutex);
  for (const FunctionRow& row : kFunctions) {
    if (row.number != *function) continue;
    Call call{data, capacity, *length, *position};
    *position = row.handler(ehllapi::application(), call);
    return;
  }
  *position = ehllapi::kRcUnsupported;
}

extern "C" __attribute__((visibility("default"))) void HLLAPI(std::uint16_t* function, char* data,
                                                              std::uint16_t* length,
                                                              std::uint16_t* position) {
  hllapiBounded(function, data, ehllapi::kClassicCapacity, length, position);
}
