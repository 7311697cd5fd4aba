// The macros START_PLAYING_MACRO (110) plays: command files of talvor's language, found by
// name in the folders macros are kept in. Plain parsing, no I/O: the lines of a file, each as
// the command it runs, and where a name is looked for.
//
//   for (std::string_view text : macroLines(file)) {
//     MacroLine line = parseMacroLine(text);
//     if (line.kind == MacroLineKind::Command && line.problem.empty()) ... line.command ...
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ehllapi {

// An EHLLAPI command line "FNUM DATA_STRING LENGTH PSP WAIT_STRING", as talvor reads it with
// its default delimiter, the double quote.
struct MacroCommand {
  std::uint16_t function = 0;
  std::string data;  // expanded; a blank for a function that runs without a data string
  std::uint16_t length = 0;
  std::uint16_t position = 0;
  std::optional<std::string> waitString;
};

enum class MacroLineKind {
  Command,  // a letter or a digit first: an EHLLAPI command line
  Comment,  // "*" first
  Exit,     // "EX" or "ex" first: the macro ends
  Option,   // "-" or "?" first: one of talvor's own option commands
  Other,    // empty, or anything else first: nothing runs, as in talvor
};

struct MacroLine {
  MacroLineKind kind = MacroLineKind::Other;
  MacroCommand command;
  std::string problem;  // why a command line cannot run; empty when it can
};

// The lines of a macro file: cut at LF, a CR before it dropped (files of talvor end their lines
// in CR LF, files written on Linux in LF).
std::vector<std::string_view> macroLines(std::string_view file);

// One line as talvor's command loop and executor read it (no protected parameter: "$INP$"
// stands for nothing).
MacroLine parseMacroLine(std::string_view line);

// A macro name is a file name of its own: 1 to 255 printable bytes, no slash and no "..", so
// that it never leaves the folders below.
bool validMacroName(std::string_view name);

// Where a macro is looked for, in order: beside the calling program's executable, then
// $XDG_CONFIG_HOME/talvor/macros (an absolute XDG_CONFIG_HOME only), else
// ~/.config/talvor/macros. Folders that cannot be named are left out.
std::vector<std::string> macroFolders(const std::string& executableFolder,
                                      const char* xdgConfigHome, const char* home);

}  // namespace ehllapi
