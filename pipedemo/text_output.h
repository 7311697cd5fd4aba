// Messages through the standard text streams as the old system wrote them in text mode: each
// "\n" reaches the handle as CR LF. Written at once, so they keep their order with the replies
// written straight to standard output and the prompts on the screen.
#pragma once

#include "platform/handles.h"

#include <string_view>

namespace pipedemo {

inline constexpr platform::Handle kStandardOutputText = platform::kStandardOutput;
inline constexpr platform::Handle kStandardErrorText = platform::kStandardError;

void writeText(platform::Handle handle, std::string_view text);

}  // namespace pipedemo
