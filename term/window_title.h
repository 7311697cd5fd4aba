// The names programs give a shared session's window, as the terminal shows them (its title
// and the status line), and the sequences that set the terminal's title.
//
//   shownName("Pay\x1b]2;x\x07", page);  // "Pay?]2;x?"
//   titleSequence("A DEMO");              // "\x1b]2;A DEMO\x07"
#pragma once

#include <string>
#include <string_view>

#include "tn3270/codepage.h"

namespace term {

// A name in the session's local character set as UTF-8 text, through the page's characters;
// every byte that stands for none (a C0 or C1 control, DEL, a position the page leaves
// empty) shown as '?': nothing in a name can drive the person's terminal.
std::string shownName(std::string_view local, const tn3270::CodePage& page);

// The session's own name, the title and switch name shown when no program has set one:
// "A DEMO", or "A" when the table gives no long name.
std::string ownName(char session, const std::string& longName);

// Whether a terminal of this TERM takes OSC 2 as its title (the xterm family, tmux, screen
// and the terminals that follow xterm); the others are sent nothing.
bool terminalHasTitle(std::string_view termName);

// OSC 2 with the text as the title; the text comes from shownName or ownName.
std::string titleSequence(std::string_view text);
// Before the first title: the terminal's own title saved on its title stack (xterm, tmux).
inline constexpr std::string_view kSaveTitle = "\x1b[22;2t";
// At the end: the title cleared, then the saved one taken back where the terminal keeps one.
std::string restoreTitle();

}  // namespace term
