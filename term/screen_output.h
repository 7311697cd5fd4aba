// The screen as text, out of the terminal: appended to a file, or sent to the print system.
// Each says, in the status line's words, where it went or why it did not.
//
//   ScreenOutput out = appendScreen(text, "talvor-screen.txt");
//   // {true, "screen appended to /home/ann/talvor-screen.txt"}
//   out = printScreen(text);  // {true, "screen sent to lp: request id is office-12 (1 file(s))"}
#pragma once

#include <string>

namespace term {

struct ScreenOutput {
  bool done = false;
  std::string message;
};

// Appends the text and an empty line to the file (named relative to the working directory),
// opened as platform/user_file.h says: private, never through a link, only the user's own.
ScreenOutput appendScreen(const std::string& text, const std::string& file);

// Sends the text to lp, the print system's command, found on PATH and run without a shell;
// the message gives its first line of output (the request id, or why it refused).
ScreenOutput printScreen(const std::string& text);

}  // namespace term
