// talvor at the keyboard: a pseudo-terminal is its screen, keyboard and standard input.
#include <termios.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/interpreter/e2e_paths.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

// Runs the interpreter on a pseudo-terminal, types lines at it and checks the screen, the exit
// status, the terminal mode and the files it leaves. A test waits for the prompt before typing,
// and where the same text may already be on the screen it notes the screen's size first and
// searches from there. Output and trace files are read after waitForExit, when the program has
// finished writing them.
constexpr const char* kBanner =
    "Enter EHLLAPI commands at the prompt.  Enter '?' for help.\r\n"
    "Type 'EXIT' and poke the Enter key to quit the program.\r\n";
constexpr const char* kPrompt = " TALVOR>";

class Keyboard : public testsupport::ScratchDir {
 protected:
  PtyOptions ptyOptions(const char* program, std::vector<std::string> env = {}) {
    env.push_back("TALVOR_TEST_TRACE=" + path("trace"));
    PtyOptions s;
    s.program = program;
    s.environment = std::move(env);
    s.workingDirectory = dir_;
    return s;
  }
};

TEST_F(Keyboard, BannerAndPromptAreOnTheScreenWhenStandardOutputIsRedirected) {
  PtyOptions s = ptyOptions(kTalvor);
  s.standardOutputFile = path("out.txt");
  PtySession talvor(s);
  ASSERT_TRUE(talvor.waitForScreen(std::string(kBanner) + "\x1b[0m" + kPrompt));
  talvor.type("-V\n");
  // The prompt right after the echoed line shows that no reply came between them on the screen.
  ASSERT_TRUE(talvor.waitForScreen(std::string("-V\n") + kPrompt));
  talvor.type("EXIT\n");
  EXPECT_EQ(talvor.waitForExit(), 0);
  EXPECT_EQ(read("out.txt"), "TALVOR ver 1.00 for Linux, by the talvor project\r\n");
  EXPECT_EQ(talvor.screen().find("TALVOR ver"), std::string::npos)
      << "replies go to standard output";
}

// At a terminal 100 columns wide, COPY_PS shows the 24x80 demo screen as its 24 rows, and so
// does COPY_PS_TO_STR from the start of a row; from inside a row it stays one piece. The same
// commands with the replies in a file give the bytes unchanged, one line of 1920.
TEST_F(Keyboard, CopyPsShowsRowsOfTheSessionOnAWideTerminal) {
  write("sessions.conf", "A DEMO demo:\n");
  const std::vector<std::string> env = {"TALVOR_SESSIONS=" + path("sessions.conf"), "HOME=" + dir_};
  PtyOptions s = ptyOptions("/bin/sh", env);
  // exec puts talvor in the shell's place once the size is set, so the exit status waited for
  // below is talvor's own.
  s.args = {"-c", std::string("stty cols 100 rows 40 && exec ") + kTalvor};
  PtySession talvor(s);
  ASSERT_TRUE(talvor.waitForScreen(kPrompt));
  // Without this offset the next wait would be met at once by the prompt already shown.
  std::size_t from = talvor.screen().size();
  talvor.type("CONNECT_PS A\n");
  ASSERT_TRUE(talvor.waitForScreen(kPrompt, from));
  from = talvor.screen().size();
  talvor.type("COPY_PS\n");
  ASSERT_TRUE(talvor.waitForScreen("OK\r\n" + std::string(kPrompt), from)) << talvor.screen();
  const std::string screen = talvor.screen().substr(from + std::string("COPY_PS\n").size());
  const std::string copy = screen.substr(0, screen.find("OK\r\n"));
  // Each row is 80 characters plus CR LF, so 24 rows make 1968; row 2 starts at offset 82 and its
  // line end at 162.
  ASSERT_EQ(copy.size(), 24u * 82) << copy;
  for (std::size_t row = 0; row < 24; ++row) {
    EXPECT_EQ(copy.substr(row * 82 + 80, 2), "\r\n") << "row " << row + 1;
  }
  EXPECT_NE(copy.find("TALVOR DEMONSTRATION HOST"), std::string::npos) << copy;
  const std::string rows = copy;

  from = talvor.screen().size();
  // Positions count from 1 without line ends, so 81 is row 2, column 1. The 160 characters fill
  // two rows, which take 164 in rows with their line ends.
  talvor.type("COPY_PS_TO_STR \" \" 160 81\n");
  ASSERT_TRUE(talvor.waitForScreen("OK\r\n" + std::string(kPrompt), from)) << talvor.screen();
  EXPECT_NE(talvor.screen().find("EHLLAPI returned data:\r\n" + rows.substr(82, 164), from),
            std::string::npos)
      << "two rows from the start of row 2";
  from = talvor.screen().size();
  talvor.type("COPY_PS_TO_STR \" \" 160 85\n");
  ASSERT_TRUE(talvor.waitForScreen("OK\r\n" + std::string(kPrompt), from)) << talvor.screen();
  // Position 85 is row 2, column 5, at offset 82 + 4 = 86. 76 characters finish row 2, 80 are row
  // 3 and 4 begin row 4: 160 in all, with the line ends left out.
  const std::string fromInsideARow =
      rows.substr(86, 76) + rows.substr(164, 80) + rows.substr(246, 4);
  EXPECT_NE(talvor.screen().find("EHLLAPI returned data:\r\n" + fromInsideARow + "\r\n", from),
            std::string::npos)
      << "one piece from inside a row";
  talvor.type("EXIT\n");
  EXPECT_EQ(talvor.waitForExit(), 0);

  write("copy.tal", "CONNECT_PS A\r\nCOPY_PS\r\n");
  PtyOptions f = ptyOptions(kTalvor, env);
  f.args = {path("copy.tal")};
  f.standardOutputFile = path("copy.txt");
  PtySession toFile(f);
  EXPECT_EQ(toFile.waitForExit(), 0);
  std::string unchanged;
  for (std::size_t row = 0; row < 24; ++row) unchanged += rows.substr(row * 82, 80);
  EXPECT_EQ(read("copy.txt"), unchanged + "\r\n");
}

// With EAB a position is two bytes, its character and its extended attribute byte, so a row of
// the 24x80 screen is 160 bytes at the terminal. The rows follow the options as the library
// takes them: valid ones beside invalid ones, only the bytes the length word covers, and the
// defaults again after RESET_SYSTEM. XLATE keeps the attribute bytes from being zero, which
// would end the COPY_PS listing.
TEST_F(Keyboard, CopyPsRowsAtATerminalHoldBothBytesOfEachPositionWithEab) {
  write("sessions.conf", "A DEMO demo:\n");
  PtyOptions s =
      ptyOptions("/bin/sh", {"TALVOR_SESSIONS=" + path("sessions.conf"), "HOME=" + dir_});
  s.args = {"-c", std::string("stty cols 100 rows 40 && exec ") + kTalvor};
  PtySession talvor(s);
  ASSERT_TRUE(talvor.waitForScreen(kPrompt));
  // What talvor shows for a typed line, up to its next prompt.
  auto reply = [&](const std::string& line) {
    const std::size_t from = talvor.screen().size() + line.size() + 1;
    talvor.type(line + "\n");
    EXPECT_TRUE(talvor.waitForScreen(kPrompt, from)) << line << talvor.screen();
    const std::string shown = talvor.screen().substr(from);
    return shown.substr(0, shown.find(kPrompt));
  };
  ASSERT_EQ(reply("CONNECT_PS A"), "OK\r\n");

  const struct {
    std::vector<std::string> lines;
    std::size_t rowBytes;
  } steps[] = {
      {{"SET_SESSION_PARMS EAB,XLATE"}, 160},
      {{"SET_SESSION_PARMS BOGUS,NOEAB"}, 80},
      {{"SET_SESSION_PARMS EAB,NOEAB 3"}, 160},
      {{"RESET_SYSTEM", "CONNECT_PS A"}, 80},
  };
  for (const auto& step : steps) {
    for (const std::string& line : step.lines) reply(line);
    const std::string rows = reply("COPY_PS");
    const std::size_t width = step.rowBytes;
    ASSERT_EQ(rows.size(), 24 * (width + 2) + std::string("OK\r\n").size()) << step.lines[0];
    for (std::size_t row = 0; row < 24; ++row) {
      EXPECT_EQ(rows.substr(row * (width + 2) + width, 2), "\r\n")
          << step.lines[0] << ": row " << row + 1;
    }
    if (width != 160) continue;

    // From the start of row 2 (position 81) two rows; from inside it one piece.
    EXPECT_EQ(
        reply("COPY_PS_TO_STR \" \" 320 81"),
        "EHLLAPI returned data:\r\n" + rows.substr(162, 162) + rows.substr(324, 160) + "\r\nOK\r\n")
        << step.lines[0];
    std::string bytes;
    for (std::size_t row = 0; row < 24; ++row) bytes += rows.substr(row * 162, 160);
    EXPECT_EQ(reply("COPY_PS_TO_STR \" \" 320 85"),
              "EHLLAPI returned data:\r\n" + bytes.substr(168, 320) + "\r\nOK\r\n")
        << step.lines[0];
  }
  talvor.type("EXIT\n");
  EXPECT_EQ(talvor.waitForExit(), 0);
}

TEST_F(Keyboard, OkFollowsReturnCodeZeroButNotNine) {
  // The setting makes function 1 return 9; function 3 has no entry and gives 0.
  PtySession talvor(ptyOptions(kScriptedTalvor, {"TALVOR_TEST_RC=1=9"}));
  ASSERT_TRUE(talvor.waitForScreen(kPrompt));
  talvor.type("3 A\n");
  ASSERT_TRUE(talvor.waitForScreen(std::string("3 A\nOK\r\n") + kPrompt));
  const std::size_t mark = talvor.screen().size();
  talvor.type("1 A\n");
  ASSERT_TRUE(talvor.waitForScreen(
      std::string("1 A\nEHLLAPI return code is 9, for command: 1 A\r\n") + kPrompt, mark));
  talvor.type("* comment\n");
  ASSERT_TRUE(talvor.waitForScreen(std::string("* comment\nOK\r\n") + kPrompt, mark));
  talvor.type("EXIT\n");
  EXPECT_EQ(talvor.waitForExit(), 0);
}

TEST_F(Keyboard, HelpWaitsForEnterBetweenItsPages) {
  PtySession talvor(ptyOptions(kTalvor));
  ASSERT_TRUE(talvor.waitForScreen(kPrompt));
  talvor.type("?\n");
  ASSERT_TRUE(talvor.waitForScreen("--- Press Enter to continue --- \r\n"));
  EXPECT_EQ(talvor.screen().find("Non-EHLLAPI TALVOR commands"), std::string::npos);
  const std::size_t mark = talvor.screen().size();
  talvor.type("\n");
  ASSERT_TRUE(talvor.waitForScreen("Non-EHLLAPI TALVOR commands include:", mark));
  ASSERT_TRUE(talvor.waitForScreen("All rights reserved.\r\n" + std::string(kPrompt), mark));
  talvor.type("EXIT\n");
  EXPECT_EQ(talvor.waitForExit(), 0);
}

TEST_F(Keyboard, TheProtectedParameterIsNotEchoedAndTakesThePlaceOfTheToken) {
  PtySession talvor(ptyOptions(kScriptedTalvor));
  ASSERT_TRUE(talvor.waitForScreen(kPrompt));
  talvor.type("-P\n");
  // The escape sequence conceals text, a second guard besides the echo flag; the check below needs
  // echo to be off by the time it arrives.
  ASSERT_TRUE(
      talvor.waitForScreen("Enter the protected parameter (input will be invisible) >>\x1b[8m"));
  EXPECT_EQ(talvor.terminalMode().c_lflag & ECHO, 0u) << "echo is off while the value is typed";
  const std::size_t mark = talvor.screen().size();
  talvor.type("s3cr3t\n");
  ASSERT_TRUE(talvor.waitForScreen(std::string("\x1b[0m") + kPrompt, mark));
  EXPECT_NE(talvor.terminalMode().c_lflag & ECHO, 0u) << "and on again afterwards";
  talvor.type("3 u=$INP$\n");
  ASSERT_TRUE(talvor.waitForScreen("OK\r\n"));
  talvor.type("EXIT\n");
  EXPECT_EQ(talvor.waitForExit(), 0);
  EXPECT_EQ(talvor.screen().find("s3cr3t"), std::string::npos);
  // The token has become the typed value before the call: function 3, length 8 for u=s3cr3t, then
  // 0 and the data.
  EXPECT_EQ(read("trace"), "3 8 0 u=s3cr3t\n");
}

class ProtectedPromptBreak : public Keyboard, public ::testing::WithParamInterface<const char*> {};

// Ctrl+C and Ctrl+Break (Ctrl+\\ on Linux) while the value is typed.
TEST_P(ProtectedPromptBreak, EndsWithEightAndEchoBackOn) {
  PtySession talvor(ptyOptions(kTalvor));
  ASSERT_TRUE(talvor.waitForScreen(kPrompt));
  talvor.type("-P\n");
  ASSERT_TRUE(talvor.waitForScreen("invisible) >>"));
  // No Enter follows, so the value is still unfinished when the key arrives.
  talvor.type("half");
  talvor.type(GetParam());
  EXPECT_EQ(talvor.waitForExit(), 8);
  // The terminal outlives the program, so its mode after the exit is what the next program would
  // get.
  EXPECT_NE(talvor.terminalMode().c_lflag & ECHO, 0u);
  EXPECT_EQ(talvor.screen().find("half"), std::string::npos);
  EXPECT_TRUE(talvor.screen().ends_with("\x1b[0m")) << "the screen shows typed text again";
}

// In its usual mode the terminal turns \x03 into SIGINT and \x1c into SIGQUIT.
INSTANTIATE_TEST_SUITE_P(Keys, ProtectedPromptBreak, ::testing::Values("\x03", "\x1c"));

TEST_F(Keyboard, CtrlCAnywhereElseEndsTalvorAsUsual) {
  PtySession talvor(ptyOptions(kTalvor));
  ASSERT_TRUE(talvor.waitForScreen(kPrompt));
  talvor.type("\x03");
  // 128 + 2 = 130, the shell's status for a death by SIGINT, unlike the 8 at the hidden prompt.
  EXPECT_EQ(talvor.waitForExit(), 128 + SIGINT);
}

TEST_F(Keyboard, EscEndsAWaitStringAndTheCommandIsIssued) {
  // Function 6, the search, is made to return 24, so the wait does not end by a match and lasts
  // until Esc.
  PtySession talvor(ptyOptions(kScriptedTalvor, {"TALVOR_TEST_RC=6=24"}));
  ASSERT_TRUE(talvor.waitForScreen(kPrompt));
  talvor.type("3 x 1 0 NEVER SHOWS\n");
  ASSERT_TRUE(talvor.waitForScreen("[search]"));
  talvor.type("\x1b");
  ASSERT_TRUE(talvor.waitForScreen(std::string("OK\r\n") + kPrompt));
  EXPECT_NE(talvor.terminalMode().c_lflag & ICANON, 0u) << "line mode is back after the wait";
  talvor.type("EXIT\n");
  EXPECT_EQ(talvor.waitForExit(), 0);
  const std::string trace = read("trace");
  // The search calls come first, with length 11 for NEVER SHOWS, and the command itself is issued
  // last, after Esc.
  EXPECT_TRUE(trace.ends_with("3 1 0 x\n")) << trace;
  EXPECT_TRUE(trace.starts_with("6 11 0 NEVER SHOWS\n")) << trace;
}

// While a wait string is waited for, the terminal says so, and the notice is erased when the
// wait ends; standard output holds the replies alone. So at the keyboard, and for a command
// file run from a terminal.
TEST_F(Keyboard, TheTerminalShowsAWaitStringUntilItEnds) {
  const std::string notice = "waiting for \"NEVER SHOWS\" (Esc stops)";
  write("wait.tal", "3 x 1 0 NEVER SHOWS\r\n-V\r\n");
  struct Case {
    const char* how;
    std::vector<std::string> args;
    std::string typed;  // after the Esc that ends the wait
    std::string output;
  };
  const Case cases[] = {
      {"at the keyboard", {}, "EXIT\n", "OK\r\n"},
      {"a command file", {"wait.tal"}, "", "TALVOR ver 1.00 for Linux, by the talvor project\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    PtyOptions s = ptyOptions(kScriptedTalvor, {"TALVOR_TEST_RC=6=24"});
    s.args = c.args;
    s.standardOutputFile = path("out.txt");
    PtySession talvor(s);
    if (c.args.empty()) {
      ASSERT_TRUE(talvor.waitForScreen(kPrompt));
      talvor.type("3 x 1 0 NEVER SHOWS\n");
    }
    ASSERT_TRUE(talvor.waitForScreen(notice)) << talvor.screen();
    const std::size_t shown = talvor.screen().find(notice) + notice.size();
    talvor.type("\x1b");
    ASSERT_TRUE(talvor.waitForScreen("\r\x1b[K", shown)) << talvor.screen();
    talvor.type(c.typed);
    EXPECT_EQ(talvor.waitForExit(), 0);
    EXPECT_EQ(talvor.screen().find(notice, shown), std::string::npos) << "shown once";
    EXPECT_EQ(read("out.txt"), c.output);
    EXPECT_TRUE(read("trace").ends_with("3 1 0 x\n"));
    std::filesystem::remove(path("trace"));
  }
}

TEST_F(Keyboard, AVanishedTerminalEndsTalvor) {
  PtySession talvor(ptyOptions(kTalvor));
  ASSERT_TRUE(talvor.waitForScreen(kPrompt));
  talvor.hangUp();
  // Any status other than -1 passes, since how talvor ends on a hang-up is left open here.
  EXPECT_NE(talvor.waitForExit(), -1) << "no hang";
}

}  // namespace
}  // namespace e2e
