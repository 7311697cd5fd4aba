// The name in a set request of CHANGE_SWITCH_NAME (105) or CHANGE_WINDOW_NAME (106): +0 the
// PSID, +1 X'01', +2 the name, zero-terminated; the length word counts 3 to 63 bytes in all.
// The first NUL within the length ends the name; with none, the last byte within the length
// gives way to the NUL. The bytes are the session's local character set, as given: whoever
// shows a name makes its control characters harmless.
#pragma once

#include <optional>
#include <string>

#include "ehllapi/call.h"

namespace ehllapi {

// Nothing when the length is out of range or reaches past the buffer.
std::optional<std::string> windowNameOf(const Call& call);

}  // namespace ehllapi
