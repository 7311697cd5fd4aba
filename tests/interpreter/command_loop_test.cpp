/*
 * Runs the whole command loop over a file, a message pipe and a terminal, and checks replies,
 * prompts, log and echo. Input is queued in full before runCommandLoop is called, so one thread is
 * enough: the loop works through it until an exit line or the end of input, and the replies wait
 * in a socket to be read afterwards. The fakes record what reached the host interface and the
 * screen. Command and log files have relative names, so each test runs in a temporary directory of
 * its own.
 */
#include "interpreter/command_loop.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/interpreter/interpreter_test.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

class CommandLoop : public testing_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    char tmpl[] = "/tmp/talvor-loop-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Noted before the change of directory, since TearDown has to go back there.
    cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leave the directory before removing it, or the process would be left standing in one that no
    // longer exists.
    fs::current_path(cwd_);
    fs::remove_all(dir_);
  }

  // Runs the loop on a command file holding bytes; gives what it wrote to its output.
  std::string runFile(const std::string& bytes) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream("cmds.tal", std::ios::binary) << bytes;
    const int fd = ::open("cmds.tal", O_RDONLY);
    testing_support::ReplyChannel out;
    EXPECT_EQ(interpreter::runCommandLoop(static_cast<platform::Handle>(fd), out.handle()), 0);
    return out.text();
  }

  // Runs the loop on a message pipe fed with these messages, then closed by the client.
  std::vector<std::string> runPipe(const std::vector<std::string>& messages) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    // The messages queue in the socket until the loop runs, so together they must fit its buffer.
    // The shutdown then marks the end of input but leaves the other direction open for replies.
    for (const std::string& m : messages) ::send(fds[1], m.data(), m.size(), 0);
    ::shutdown(fds[1], SHUT_WR);
    const auto talvorEnd = static_cast<platform::Handle>(fds[0]);
    EXPECT_EQ(interpreter::runCommandLoop(talvorEnd, talvorEnd), 0);
    std::vector<std::string> replies;
    char buffer[8192];
    ssize_t n;
    // MSG_DONTWAIT ends the reading once the queue is empty, where a plain receive could block.
    while ((n = ::recv(fds[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      replies.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[1]);
    return replies;
  }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  fs::path cwd_;
};

TEST_F(CommandLoop, ACommandFileRunsSilentlyUntilExtra) {
  // Only "3 TSO@E" makes a call. The comment, the empty line, the line starting with blanks and
  // the one starting with byte 0x80 pass without call or reply, and EXTRA ends the loop before
  // NOTRUN.
  const std::string out =
      runFile("* comment\r\n3 TSO@E\r\n\r\n  3 X\r\n\x80 3\r\nEXTRA\r\n3 NOTRUN\r\n");
  EXPECT_EQ(out, "");
  ASSERT_EQ(fakes::hllapiCalls().size(), 1u);
  EXPECT_EQ(fakes::hllapiCalls()[0].sent(), "TSO@E");
  EXPECT_EQ(fakes::screenText(), "") << "no prompt for a file";
}

TEST_F(CommandLoop, OnlyExAndexEndTheLoop) {
  // "Exit" and "eX" are refused as unknown commands and the first -V still answers; "ex" ends the
  // loop, so the version appears once, not twice.
  const std::string out = runFile("Exit\r\neX\r\n-V\r\nex\r\n-V\r\n");
  EXPECT_EQ(out,
            "INVALCMD: Unknown Command - EXIT\r\nINVALCMD: Unknown Command - EX\r\n"
            "TALVOR ver 1.00 for Linux, by the talvor project\r\n");
}

TEST_F(CommandLoop, BinaryBytesAndLongLinesAreRunAsLinesAndNothingBreaks) {
  std::string bytes;
  // 37 is odd, so i * 37 % 256 runs through all 256 byte values, zero, CR and LF among them,
  // before it repeats.
  for (int i = 0; i < 4000; ++i) bytes += static_cast<char>(i * 37 % 256);
  bytes += "\r\n" + std::string(1000, '3') + "\r\n" + "3 "s + std::string(600, 'z');
  runFile(bytes);
  for (const fakes::HllapiCall& c : fakes::hllapiCalls()) EXPECT_LE(c.sent().size(), 254u);
}

TEST_F(CommandLoop, TheLogHoldsTheAcceptedLinesAsRead) {
  // "3 before" comes before the log is opened and "3 after" follows its closing; -Q and foo are
  // refused and stay out. The s suffix keeps the zero byte inside "3 A\0B", which a plain literal
  // would end at.
  runFile("3 before\r\n-L my.qil\r\n3 A\r\n-Q\r\nfoo\r\n* c\r\n3 A\0B\r\n\r\n-L\r\n3 after\r\n"s);
  EXPECT_EQ(read("my.qil"), "3 A\r\n* c\r\n3 A\0B\r\n\r\n"s);
}

TEST_F(CommandLoop, ARefusedBlankingInAFileIsNotLoggedButAReturnCodeIs) {
  // Code 9 for the call shows that a failing command is still logged, unlike the refused -B.
  fakes::setDefaultHllapiAnswer({9});
  const std::string out = runFile("-L\r\n-B\r\n3 A\r\n");
  EXPECT_EQ(out,
            "VALOGOPN: Commands being logged to file TALVOR.QIL\r\n"
            "CMDNTAVL: Command -B not supported for file input.\r\n"
            "EHLLAPI return code is 9, for command: 3 A\r\n");
  EXPECT_EQ(read("TALVOR.QIL"), "3 A\r\n\r\n") << "the empty line after the last CR LF too";
}

TEST_F(CommandLoop, EchoGoesToStandardOutput) {
  std::string echoed;
  {
    // The first -E turns the echo on and the second turns it off, so "3 B" is not echoed. The
    // comparison waits until the capture has ended, so that a failure report reaches the real
    // standard output.
    testing_support::StandardOutputCapture capture;
    runFile("-E\r\n3 A\r\n* note\r\n-E\r\n3 B\r\n");
    echoed = capture.text();
  }
  EXPECT_EQ(echoed, "ECHOCOMD: Input Command: 3 A\r\nECHOCOMD: Input Command: * note\r\n");
}

TEST_F(CommandLoop, OnAPipeEveryLineButExitGetsOneReply) {
  const std::vector<std::string> replies =
      runPipe({"3 TSO@E", "* hi", "  x", "-E", "-B", "-Q", "3 A\r\n", "EXIT"});
  // The "0 1 " for "3 A\r\n" shows that CR LF is not counted as data. The last " " comes with the
  // end of the loop, as it does below when the client closes without EXIT.
  EXPECT_EQ(replies,
            (std::vector<std::string>{"0 5 ", "OK\r\n", " ",
                                      "NOECHOAV: Command -e not supported for piped output.\r\n",
                                      "CMDNTAVL: Command -B not supported for piped output.\r\n",
                                      "UNAVLOPT: Unused option code: -Q\r\n", "0 1 ", " "}));
  EXPECT_EQ(fakes::hllapiCalls().size(), 2u);
}

TEST_F(CommandLoop, OnAPipeTheClientsCloseEndsTheLoop) {
  const std::vector<std::string> replies = runPipe({"3 A", "-V"});
  EXPECT_EQ(replies, (std::vector<std::string>{
                         "0 1 ", "TALVOR ver 1.00 for Linux, by the talvor project\r\n", " "}));
}

TEST_F(CommandLoop, OnAPipeAnEmptyMessageIsTheEndOfInput) {
  // Reading an empty message gives 0 bytes, just as a closed peer does, so "3 B" is left unrun.
  runPipe({"3 A", "", "3 B"});
  EXPECT_EQ(fakes::hllapiCalls().size(), 1u);
}

TEST_F(CommandLoop, AtTheKeyboardOkFollowsSuccessAndThePromptEveryLine) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios mode{};
  ::tcgetattr(slave, &mode);
  // Without this the terminal would send the typed text back to the master side, which is not read
  // here.
  mode.c_lflag &= static_cast<tcflag_t>(~ECHO);
  ::tcsetattr(slave, TCSANOW, &mode);
  // \x04 is Ctrl-D: typed at the start of a line it makes the terminal's read return 0 bytes, the
  // end of input.
  const std::string typed = "3 A\n3 B\n* c\nfoo\n\n-V\n\x04";
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  fakes::scriptHllapi({{0}, {9}});
  testing_support::ReplyChannel out;
  EXPECT_EQ(interpreter::runCommandLoop(static_cast<platform::Handle>(slave), out.handle()), 0);
  ::close(master);
  // OK follows "3 A" and "* c" only: the code 9 report, the refusal and the version text take its
  // place, and the empty line adds nothing.
  EXPECT_EQ(
      out.text(),
      "OK\r\nEHLLAPI return code is 9, for command: 3 B\r\nOK\r\n"
      "INVALCMD: Unknown Command - FOO\r\nTALVOR ver 1.00 for Linux, by the talvor project\r\n");
  // Eight prompts: one at the start, one after each of the six typed lines and one after the read
  // that ends on Ctrl-D.
  std::string screen = "\x1b[0m";
  for (int i = 0; i < 8; ++i) screen += " TALVOR>";
  EXPECT_EQ(fakes::screenText(), screen) << "the start and seven lines, the last one empty";
}

TEST_F(CommandLoop, AFailedReadEndsTheProcessWithExitCodeOne) {
  // A directory can be opened for reading, but reading from it fails, which gives a sure read
  // error. The loop runs in a child process, so its exit does not end the test program.
  EXPECT_EXIT(
      {
        const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
        interpreter::runCommandLoop(static_cast<platform::Handle>(fd), 1);
      },
      ::testing::ExitedWithCode(1),
      "READFAIL: Read failure on input file.  OS/2 error code: 5.\r\n");
}

}  // namespace
