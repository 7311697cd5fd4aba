#include "interpreter/help_screens.h"

#include <unistd.h>

#include <string>

#include "tests/interpreter/interpreter_test.h"

namespace {

class HelpScreens : public testing_support::InterpreterTest {};

TEST_F(HelpScreens, TheCodeListIsNineteenLinesOneWriteEach) {
  // SOCK_SEQPACKET keeps message boundaries, so one write comes back as one element; a stream
  // socket could run the lines together.
  testing_support::ReplyChannel out(SOCK_SEQPACKET);
  interpreter::showCodeList(out.handle());
  const std::vector<std::string> lines = out.messages();
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0], "\x1b[2J");
  EXPECT_EQ(lines[1], "                 \x1b[1mTALVOR Commands and Function Codes\x1b[0m\r\n");
  EXPECT_EQ(lines[2], " \r\n");
  EXPECT_EQ(lines[3],
            "CONNECT_PS..........1  STORAGE_MGR............17  QUERY_CLOSE_INTERCEPT..42\r\n");
  EXPECT_EQ(lines[7],
            "COPY_PS.............5  QUERY_SESSION_STATUS...22  POST_INTERCEPT_STATUS..52\r\n");
  EXPECT_EQ(lines[12],
            "QUERY_SESSIONS.....10  FIND_FIELD_POS.........31  CONNECT_PM_SRVCS......101\r\n");
  EXPECT_EQ(lines[17],
            "COPY_STR_TO_PS.....15  START_CLOSE_INTERCEPT..41  CHANGE_WINDOW_NAME....106\r\n");
  EXPECT_EQ(lines[18], " \r\n");
  // Rows 3 to 17 are the table: 75 columns of text plus CR LF make 77, so an entry with the wrong
  // padding shows up here.
  for (std::size_t row = 3; row <= 17; ++row) EXPECT_EQ(lines[row].size(), 77u) << row;
}

TEST_F(HelpScreens, ACommandFileGetsBothPagesWithoutAPause) {
  testing_support::ReplyChannel out(SOCK_SEQPACKET);
  interpreter::showHelp(7, out.handle());
  const std::vector<std::string> lines = out.messages();
  ASSERT_GE(lines.size(), 33u);
  EXPECT_EQ(lines[0], "\x1b[2J");
  EXPECT_EQ(lines[3],
            "    TALVOR sends commands to the IBM OS/2 Communication Manager EHLLAPI\r\n");
  EXPECT_EQ(lines[7],
            "or function number.  WAIT_STRING is a string TALVOR expects to find in the \r\n");
  EXPECT_EQ(lines[10],
            "\"3 TSO@E\" uses the SENDKEY function (function code 3) to send the characters\r\n");
  // The prompt is written even though nothing is read for it; the clear at index 18 starts the
  // second page.
  EXPECT_EQ(lines[17], "              --- Press Enter to continue --- \r\n");
  EXPECT_EQ(lines[18], "\x1b[2J");
  EXPECT_EQ(lines[19], "       \x1b[1mNon-EHLLAPI TALVOR commands include:\x1b[0m \r\n");
  EXPECT_EQ(lines[25],
            "  -L <filename> Log TALVOR commands to <filename> (default is TALVOR.QIL).\r\n");
  EXPECT_EQ(lines[31], "  EXIT  Quit the TALVOR program.\r\n");
  EXPECT_EQ(lines[32], "\r\n");
  for (std::size_t i = 33; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with("\r\n")) << i;
}

TEST_F(HelpScreens, TheKeyboardChannelPausesForOneCharacterOfStandardInput) {
  // Standard input is a pipe holding "xy": the pause takes one character and leaves the rest.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "xy", 2), 2);
  const int saved = ::dup(STDIN_FILENO);
  ::dup2(fds[0], STDIN_FILENO);
  platform::forgetHandleKind(STDIN_FILENO);
  testing_support::ReplyChannel out(SOCK_SEQPACKET);
  interpreter::showHelp(0, out.handle());
  char rest[4] = {};
  const ssize_t n = ::read(STDIN_FILENO, rest, sizeof rest);
  ::dup2(saved, STDIN_FILENO);
  platform::forgetHandleKind(STDIN_FILENO);
  ::close(saved);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(std::string(rest, static_cast<std::size_t>(n > 0 ? n : 0)), "y");
  EXPECT_GE(out.messages().size(), 33u);
}

}  // namespace
