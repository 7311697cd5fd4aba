// What to tell a user whose host never reached TN3270 within the connect time-out: what came
// back instead and what to try.
//
//   noTn3270Advice({false, "mvs", 992}, "")  // "nothing came back: ... use tn3270s://mvs:992"
#pragma once

#include <string>
#include <string_view>

#include "tn3270/session_options.h"

namespace ehllapi {

// firstBytes: the first bytes the host sent (empty when it sent nothing).
std::string noTn3270Advice(const tn3270::Target& target, std::string_view firstBytes);

}  // namespace ehllapi
