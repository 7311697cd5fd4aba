// The desktop clipboard for COPY_PS_TO_CLIPBOARD (35) and PASTE_CLIPBOARD_TO_PS (36): Wayland's
// wl-copy and wl-paste, or X11's xclip or xsel, found on PATH when they are called and run with
// a fixed argument list, never through a shell. Where none can be reached the reason says why.
//
//   ClipboardTool tool = chooseClipboard(getenv("WAYLAND_DISPLAY"), getenv("DISPLAY"), found);
//   if (!tool.available()) report(tool.missing);
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tn3270/codepage.h"

namespace ehllapi {

struct ClipboardTool {
  std::vector<std::string> copy;   // the program and its arguments: it reads the text
  std::vector<std::string> paste;  // it writes the text
  std::string missing;             // why there is none, when there is none

  bool available() const { return !copy.empty(); }
};

// The tool for the display the environment names: Wayland first, then X11 (xclip, then xsel).
// find gives a program's path on PATH, "" when it is not installed.
ClipboardTool chooseClipboard(const char* waylandDisplay, const char* x11Display,
                              const std::function<std::string(const std::string&)>& find);

// The same for this process's environment and PATH.
ClipboardTool clipboardHere();

// Puts the text on the clipboard; false with the reason when the tool failed.
bool putOnClipboard(const ClipboardTool& tool, std::string_view utf8, std::string* why);
// The clipboard's text, as UTF-8; nothing with the reason when the tool failed.
bool readClipboard(const ClipboardTool& tool, std::string* utf8, std::string* why);

// The clipboard holds UTF-8 text; the PS one byte per position in the session's local set.
// A byte that stands for no character becomes a blank.
std::string utf8FromLocal(std::string_view local, const tn3270::CodePage& page);
// Characters the page lacks, and bytes that are no UTF-8, become '?'; a final line end is
// dropped, and other line ends and control characters become blanks, so that the text stays
// one string of positions.
std::string localFromUtf8(std::string_view utf8, const tn3270::CodePage& page);

}  // namespace ehllapi
