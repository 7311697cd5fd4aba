// Writing replies: one formatted text, one write.
//
//   writeReply(outputHandle, formatText("INVALCMD: Unknown Command - %s\r\n", fnum));
//   writeScreen("\x1b[2J");
#pragma once

#include <string>
#include <string_view>

#include "platform/handles.h"

namespace interpreter {

// printf-style formatting into a string of whatever length the text needs.
[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

// One DosWrite of the whole text; the result is ignored, as every reply's is. A reply that
// refuses its line marks the line failed (interpreter/automation.h).
void writeReply(platform::Handle handle, std::string_view text);

// The text on the screen (VioWrtTTY on VIO handle 0).
void writeScreen(std::string_view text);

}  // namespace interpreter
