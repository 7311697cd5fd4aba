#include "interpreter/option_commands.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "interpreter/command_log.h"
#include "tests/interpreter/interpreter_test.h"

using interpreter::ChannelKind;
using interpreter::InterpreterState;

namespace fs = std::filesystem;

namespace {

class Options : public testing_support::InterpreterTest {
 protected:
  // The base runs first: it resets the host answers, which would undo the default set below. Code
  // 9 makes the status report say that no sessions are available.
  void SetUp() override {
    InterpreterTest::SetUp();
    out_ = std::make_unique<testing_support::ReplyChannel>(SOCK_SEQPACKET);
    state_.outputHandle = out_->handle();
    state_.inputHandle = 99;  // a channel opened by name: no help pause
    fakes::setDefaultHllapiAnswer({9});
  }
  // A test may end with a log still open; one that closed it leaves a null pointer here.
  void TearDown() override {
    if (state_.logFile != nullptr) std::fclose(state_.logFile);
  }

  // Runs one option line; gives each write it made.
  std::vector<std::string> option(const std::string& line) {
    // The text goes in as a C string, so a zero byte would end the line, and characters past
    // kLineLimit are dropped.
    state_.commandLine.clear();
    std::strncpy(state_.commandLine.text, line.c_str(), interpreter::kLineLimit);
    state_.commandLine.length = static_cast<std::uint16_t>(std::strlen(state_.commandLine.text));
    // Set to 0 so that a -1 afterwards comes from this line and not from an earlier one.
    state_.lineStatus = 0;
    interpreter::dispatchOption(state_);
    // Taking the messages empties the channel, so the next call gives just its own.
    return out_->messages();
  }

  InterpreterState state_;
  std::unique_ptr<testing_support::ReplyChannel> out_;
};

struct DispatchCase {
  const char* line;
  ChannelKind kind;
  std::vector<std::string> replies;
  std::int16_t lineStatus;
};

// A case starts from a fresh state with echo and AutoWait off and a double quote as delimiter, so
// the toggles in the table turn on.
class Dispatch : public Options, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, AnswersByChannelKind) {
  const DispatchCase& c = GetParam();
  state_.channelKind = c.kind;
  EXPECT_EQ(option(c.line), c.replies) << c.line;
  EXPECT_EQ(state_.lineStatus, c.lineStatus) << c.line;
}

// Follows the unused-option reply on files and devices, with line status -1; a pipe gets the short
// line alone and keeps status 0.
const std::string kLongUnused =
    "\r\nFor a list of available options and other help enter a '?'.\r\n";

// Either letter case works, and -Ex acts as -E. For -D just the third character matters: \xe9 must
// print as e9, without sign extension, and a line feed counts as no delimiter while a tab is
// accepted. Refusals such as the one for "-b now" repeat the line as typed. ?v acts as -V, but -?
// is an unused option.
INSTANTIATE_TEST_SUITE_P(
    Lines, Dispatch,
    ::testing::Values(
        DispatchCase{"-A", ChannelKind::Pipe, {"AUTOWSON: AutoWait is now ON.\r\n"}, 0},
        DispatchCase{"-E", ChannelKind::File, {"ECHOISON: Echo is now ON.\r\n"}, 0},
        DispatchCase{"-E",
                     ChannelKind::Pipe,
                     {"NOECHOAV: Command -e not supported for piped output.\r\n"},
                     0},
        DispatchCase{"-Ex",
                     ChannelKind::Pipe,
                     {"NOECHOAV: Command -e not supported for piped output.\r\n"},
                     0},
        DispatchCase{
            "-V", ChannelKind::Pipe, {"TALVOR ver 1.00 for Linux, by the talvor project\r\n"}, 0},
        DispatchCase{"-d|",
                     ChannelKind::File,
                     {"VALDELIM: Data string delimiter now set to: '|' (Hex value: 7c)\r\n"},
                     0},
        DispatchCase{"-D\t",
                     ChannelKind::Pipe,
                     {"VALDELIM: Data string delimiter now set to: '\t' (Hex value: 9)\r\n"},
                     0},
        DispatchCase{"-D\xe9xyz",
                     ChannelKind::File,
                     {"VALDELIM: Data string delimiter now set to: '\xe9' (Hex value: e9)\r\n"},
                     0},
        DispatchCase{
            "-D",
            ChannelKind::File,
            {"INVDELIM: No valid delimiter character supplied.  Delimiter remains: \"\r\n"},
            0},
        DispatchCase{
            "-D\n",
            ChannelKind::Device,
            {"INVDELIM: No valid delimiter character supplied.  Delimiter remains: \"\r\n"},
            0},
        DispatchCase{"-B",
                     ChannelKind::File,
                     {"CMDNTAVL: Command -B not supported for file input.\r\n"},
                     -1},
        DispatchCase{"-B", ChannelKind::Device, {}, 0},
        DispatchCase{"-b now",
                     ChannelKind::Pipe,
                     {"CMDNTAVL: Command -b now not supported for piped output.\r\n"},
                     0},
        DispatchCase{
            "?", ChannelKind::Pipe, {"CMDNTAVL: Command ? not supported for piped output.\r\n"}, 0},
        DispatchCase{"?x",
                     ChannelKind::Pipe,
                     {"CMDNTAVL: Command ?x not supported for piped output.\r\n"},
                     0},
        DispatchCase{"-C",
                     ChannelKind::Pipe,
                     {"CMDNTAVL: Command -C not supported for piped output.\r\n"},
                     0},
        DispatchCase{"-p",
                     ChannelKind::Pipe,
                     {"CMDNTAVL: Command -p not supported for piped output.\r\n"},
                     0},
        DispatchCase{"-Q", ChannelKind::Pipe, {"UNAVLOPT: Unused option code: -Q\r\n"}, 0},
        DispatchCase{"-", ChannelKind::Pipe, {"UNAVLOPT: Unused option code: -\r\n"}, 0},
        DispatchCase{
            "-Q", ChannelKind::File, {"UNAVLOPT: Unused option code: -Q" + kLongUnused}, -1},
        DispatchCase{
            "-", ChannelKind::Device, {"UNAVLOPT: Unused option code: -" + kLongUnused}, -1},
        DispatchCase{
            "-?", ChannelKind::File, {"UNAVLOPT: Unused option code: -?" + kLongUnused}, -1},
        DispatchCase{
            "?v", ChannelKind::File, {"TALVOR ver 1.00 for Linux, by the talvor project\r\n"}, 0},
        DispatchCase{"-W", ChannelKind::Pipe, {"NOWAITPA: No wait parameter supplied.\r\n"}, 0}));

TEST_F(Options, TogglesComeBackOff) {
  state_.channelKind = ChannelKind::Device;
  option("-E");
  EXPECT_TRUE(state_.echoOn);
  EXPECT_EQ(option("-e"), (std::vector<std::string>{"ECHOSOFF: Echo is now OFF.\r\n"}));
  EXPECT_FALSE(state_.echoOn);
  option("-a");
  EXPECT_TRUE(state_.autoWaitOn);
  EXPECT_EQ(option("-A"), (std::vector<std::string>{"AUTOWOFF: AutoWait is now OFF.\r\n"}));
  EXPECT_FALSE(state_.autoWaitOn);
  state_.channelKind = ChannelKind::Pipe;
  // Set by hand, because -E is refused on a pipe; the refused command must still clear it.
  state_.echoOn = true;
  option("-E");
  EXPECT_FALSE(state_.echoOn) << "echo can never be on on a pipe";
}

TEST_F(Options, TheDelimiterIsAnyThirdCharacter) {
  option("-D ");
  EXPECT_EQ(state_.delimiter, ' ');
  option("-Dab");
  EXPECT_EQ(state_.delimiter, 'a');
  option("-D");
  EXPECT_EQ(state_.delimiter, 'a');
}

TEST_F(Options, BlankingClearsTheScreenAtTheKeyboard) {
  state_.channelKind = ChannelKind::Device;
  // The clear goes to the screen through VioWrtTTY, not to the reply channel, which is why -B at
  // the keyboard has no replies in the table.
  option("-B");
  EXPECT_EQ(fakes::screenText(), "\x1b[2J");
}

TEST_F(Options, StatusNamesTheSettingsAndTheSessions) {
  state_.channelKind = ChannelKind::Pipe;
  const std::string expected =
      "Data string delimiter currently: '\"' (Hex value: 22)\r\n"
      "Command Echo is Off\r\nAutoWait is Off\r\nCommand Logging is Off\r\n"
      "No host sessions are currently available.\r\n";
  // One string in the list: the whole report is a single write.
  EXPECT_EQ(option("-S"), (std::vector<std::string>{expected}));
  EXPECT_EQ(option("?s"), (std::vector<std::string>{expected}));

  // The flag and the name are set with no file opened; the report needs no more, and TearDown has
  // nothing to close.
  state_.echoOn = state_.autoWaitOn = state_.loggingOn = true;
  state_.logFileName = "my log.txt";
  state_.delimiter = '|';
  fakes::setDefaultHllapiAnswer({11});
  EXPECT_EQ(option("-s"),
            (std::vector<std::string>{
                "Data string delimiter currently: '|' (Hex value: 7c)\r\n"
                "Command Echo is On\r\nAutoWait is On\r\n"
                "Command Logging is On to file my log.txt\r\n"
                "OPTNSERR: -S option returned a non-zero Query_Sessions rc: 11\r\n"}));
}

TEST_F(Options, StatusHoldsTheLongestNameAndTwentySessionsUncut) {
  // The longest name a line can carry: 254 characters less the three of "-L ".
  const std::string name(251, 'n');
  state_.loggingOn = true;
  state_.logFileName = name;
  std::string buffer;
  // A session takes 12 bytes: the letter A, eight of name, an H and a size with its low byte
  // first, so 80 0d is 0x0d80 = 3456. Twenty make 240 bytes.
  for (int k = 0; k < 20; ++k)
    buffer += std::string("AHOSTNAME") + "H" + std::string("\x80\x0d", 2);
  fakes::setDefaultHllapiAnswer({0, std::nullopt, buffer});
  const std::vector<std::string> replies = option("-S");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_NE(replies[0].find("Command Logging is On to file " + name + "\r\n"), std::string::npos);
  std::string rows;
  for (int k = 0; k < 20; ++k) rows += "       A          HOSTNAME        3456\r\n";
  EXPECT_TRUE(replies[0].ends_with("Pres. Space Size\r\n" + rows)) << replies[0];
}

class CommandLog : public Options {
 protected:
  void SetUp() override {
    Options::SetUp();
    char tmpl[] = "/tmp/talvor-log-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The working directory belongs to the whole process, so it is kept for TearDown to put back.
    cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The order matters: the log is closed first, then the process leaves the directory, and then
    // it is removed.
    Options::TearDown();
    state_.logFile = nullptr;
    fs::current_path(cwd_);
    fs::remove_all(dir_);
  }
  static std::string read(const fs::path& p) {
    // Binary, so that CR LF is compared as written. A missing file reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
  fs::path cwd_;
};

TEST_F(CommandLog, AloneItOpensTheDefaultLogAndThenClosesIt) {
  EXPECT_EQ(option("-L"),
            (std::vector<std::string>{"VALOGOPN: Commands being logged to file TALVOR.QIL\r\n"}));
  EXPECT_EQ(state_.lineStatus, -1);
  EXPECT_TRUE(state_.loggingOn);
  interpreter::logCommandLine(state_.logFile, "3 A");
  EXPECT_EQ(read("TALVOR.QIL"), "3 A\r\n") << "each line is in the file at once";
  EXPECT_EQ(option("-L"), (std::vector<std::string>{"LOGFLCLO: Log file now closed.\r\n"}));
  EXPECT_FALSE(state_.loggingOn);
  // Null matters to TearDown, which would otherwise close the file a second time.
  EXPECT_EQ(state_.logFile, nullptr);
  option("-L");
  EXPECT_EQ(read("TALVOR.QIL"), "") << "opened afresh, emptied";
}

TEST_F(CommandLog, TheNameStartsAtTheFourthCharacterAndKeepsItsBlanks) {
  option("-L mylog.txt");
  EXPECT_EQ(state_.logFileName, "mylog.txt");
  // The character after -L is skipped whatever it is: here the m is lost.
  option("-Lmylog.txt");
  EXPECT_EQ(state_.logFileName, "ylog.txt");
  // Blanks and tabs before the name are skipped, those within it stay.
  option("-L \t my log file.txt");
  EXPECT_EQ(state_.logFileName, "my log file.txt");
  EXPECT_TRUE(fs::exists(dir_ / "my log file.txt"));
}

TEST_F(CommandLog, SwitchingClosesThePreviousLogWithEveryLineInIt) {
  option("-L first.qil");
  // Kept to compare addresses; after the switch it no longer points to an open file.
  std::FILE* first = state_.logFile;
  interpreter::logCommandLine(first, "3 A");
  option("-L second.qil");
  EXPECT_NE(state_.logFile, first);
  EXPECT_EQ(state_.logFileName, "second.qil");
  EXPECT_EQ(read("first.qil"), "3 A\r\n");
}

// The log may be named in /tmp: an existing file of the user's is emptied and made private;
// a link, or a file of another user, is refused and left as it was.
TEST_F(CommandLog, AnOwnLogBecomesPrivateAndAPlantedOneIsRefused) {
  std::ofstream(dir_ / "old.qil") << "earlier\r\n";
  fs::permissions(dir_ / "old.qil", fs::perms(0644));
  option("-L old.qil");
  EXPECT_TRUE(state_.loggingOn);
  EXPECT_EQ(read(dir_ / "old.qil"), "");
  EXPECT_EQ(fs::status(dir_ / "old.qil").permissions(), fs::perms(0600));
  option("-L");

  std::ofstream(dir_ / "theirs") << "theirs\n";
  fs::permissions(dir_ / "theirs", fs::perms(0666));
  fs::create_symlink(dir_ / "theirs", dir_ / "link.qil");
  std::vector<std::string> planted = {"link.qil"};
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir_ / "theirs").c_str(), 65534, 65534), 0);
    planted.push_back("theirs");
  }
  for (const std::string& name : planted) {
    EXPECT_EQ(option("-L " + name),
              (std::vector<std::string>{"INVLGOPN: Can't open " + name + "\r\n"}));
    EXPECT_FALSE(state_.loggingOn);
  }
  EXPECT_EQ(read(dir_ / "theirs"), "theirs\n");
}

TEST_F(CommandLog, ALogThatCannotBeOpenedIsReportedAndTheOpenLogGoesOn) {
  // On failure the line status stays 0, while a successful open sets -1.
  EXPECT_EQ(option("-L no/such/dir/x.qil"),
            (std::vector<std::string>{"INVLGOPN: Can't open no/such/dir/x.qil\r\n"}));
  EXPECT_FALSE(state_.loggingOn);
  EXPECT_EQ(state_.lineStatus, 0);

  option("-L good.qil");
  std::FILE* good = state_.logFile;
  EXPECT_EQ(option("-L no/such/dir/x.qil"),
            (std::vector<std::string>{"INVLGOPN: Can't open no/such/dir/x.qil\r\n"}));
  // The new file must therefore be open before the old one is given up, and the name may change
  // just after that succeeds.
  EXPECT_EQ(state_.logFile, good);
  EXPECT_TRUE(state_.loggingOn);
  EXPECT_EQ(state_.logFileName, "good.qil") << "the status keeps telling the truth";
}

}  // namespace
