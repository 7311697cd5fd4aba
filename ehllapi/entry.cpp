// The entry points of a library that has no host session yet: QUERY_SESSIONS answers 9 (no
// host sessions), every other function answers 1 (not connected to a valid session).
#include "ehllapi/hllapi.h"

namespace {

constexpr std::uint16_t kQuerySessions = 10;
constexpr std::uint16_t kRcNotConnected = 1;
constexpr std::uint16_t kRcSystemError = 9;

}  // namespace

extern "C" __attribute__((visibility("default"))) void hllapiBounded(std::uint16_t* function, char* /*data*/, std::size_t /*capacity*/,
                              std::uint16_t* /*length*/, std::uint16_t* position) {
    if (function == nullptr || position == nullptr) return;
    *position = *function == kQuerySessions ? kRcSystemError : kRcNotConnected;
}

extern "C" __attribute__((visibility("default"))) void HLLAPI(std::uint16_t* function, char* data, std::uint16_t* length,
                       std::uint16_t* position) {
    hllapiBounded(function, data, ehllapi::kClassicCapacity, length, position);
}
