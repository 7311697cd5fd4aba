// Window names as the terminal shows them, and the title sequences it sends.
#include "term/window_title.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(ShownName, ControlCharactersNeverReachTheTerminal) {
  const tn3270::CodePage& latin = tn3270::defaultCodePage();
  const tn3270::CodePage& euro = *tn3270::findCodePage("1141");
  struct Case {
    const char* what;
    std::string local;
    const tn3270::CodePage& page;
    std::string shown;
  } cases[] = {
      {"plain", "Payroll run", latin, "Payroll run"},
      {"an escape sequence", "\x1b]2;owned\x07", latin, "?]2;owned?"},
      {"C1 controls and DEL",
       "a\x9b"
       "31m\x7f"
       "b",
       latin, "a?31m?b"},
      {"a tab and a line end", "a\tb\r\n", latin, "a?b??"},
      {"Latin-1 letters in UTF-8", "R\xe9sum\xe9", latin, "R\u00e9sum\u00e9"},
      {"the euro on a euro page", "100 \xa4", euro, "100 \u20ac"},
      {"the currency sign elsewhere", "\xa4", latin, "\u00a4"},
      {"Cyrillic and the euro where its page puts it", "\xb3\xd4\xd5 \xfd",
       *tn3270::findCodePage("1154"), "\u0413\u0434\u0435 \u20ac"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownName(c.local, c.page), c.shown) << c.what;
}

TEST(ShownName, TheSessionsOwnName) {
  EXPECT_EQ(ownName('A', "DEMO"), "A DEMO");
  EXPECT_EQ(ownName('B', ""), "B");
}

TEST(TerminalTitle, OnlyTerminalsThatTakeOneAreSentATitle) {
  for (const char* name :
       {"xterm", "xterm-256color", "tmux-256color", "screen", "screen.xterm-256color",
        "rxvt-unicode-256color", "alacritty", "foot", "st-256color", "xterm-kitty"}) {
    EXPECT_TRUE(terminalHasTitle(name)) << name;
  }
  for (const char* name : {"", "linux", "vt100", "vt220", "dumb", "ansi", "sterm", "xtermish"}) {
    EXPECT_FALSE(terminalHasTitle(name)) << name;
  }
}

TEST(TerminalTitle, SetSaveAndRestoreSequences) {
  EXPECT_EQ(titleSequence("A DEMO"), "\x1b]2;A DEMO\x07");
  EXPECT_EQ(kSaveTitle, "\x1b[22;2t");
  EXPECT_EQ(restoreTitle(), "\x1b]2;\x07\x1b[23;2t");
}

}  // namespace
}  // namespace term
