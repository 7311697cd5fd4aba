// talvor command files that move files to and from a host with SEND_FILE (90) and
// RECEIVE_FILE (91): round trips through the built-in demo host and, with the DFT buffer a
// session table sets, through the demo host program over TCP; the error paths against the
// demo host and against a host that misbehaves (fake_host.py).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/trace_records.h"

// Runs talvor on command files that send and receive files, then checks the return code lines on
// standard output, the messages on standard error and the files left in a scratch directory. Tests
// against the demo host put the logon commands in front of their transfers and pass the text to
// talvor(). The tests that need a slow or broken host first start a separate process, which writes
// its port into a session table, and then go through run(), which names that table. So the host
// has to be started before run() is called.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Turns AutoWait on, connects session A and logs on; in the key string of function 3, @T is Tab
// and @E is Enter. Transfers placed after it start from the READY screen.
constexpr const char* kLogon = "-A\r\n1 A\r\n3 DEMO@TDEMO@E\r\n";

// The reply repeats the command as it stood in the command file, quotes included, so a search for
// this line finds the result of that one command even when several transfers run together.
std::string returnCodeLine(int rc, const std::string& command) {
  return "EHLLAPI return code is " + std::to_string(rc) + ", for command: " + command + "\r\n";
}

class TalvorTransfer : public testsupport::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    fs::create_directories(path("home"));
  }

  // Names in the directory besides the ones the test made (staged files left behind).
  size_t entries() const {
    // Counts each entry directly inside dir_, including home and the files the test wrote itself,
    // without going into subdirectories. A caller therefore compares it with the full total it
    // expects.
    return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  e2e::RunResult talvor(const std::string& commands, std::vector<std::string> env = {}) {
    write("commands.tal", commands);
    env.push_back("HOME=" + path("home"));
    env.push_back("XDG_CONFIG_HOME=");
    env = testsupport::privateAgentEnvironment(path("pipes"), std::move(env));
    e2e::RunOptions options;
    options.program = TALVOR_PROGRAM;
    options.args = {path("commands.tal")};
    options.environment = env;
    options.workingDirectory = dir_;
    options.safetyTimeout = std::chrono::seconds(240);
    return e2e::runProgram(options);
  }
};

// One file and the options for each direction. They are separate because some belong to sending
// alone: lrecl(80) on a receive is a parameter error, as ParameterErrorsAreTwo shows. The content
// is a std::string so that it can hold zero bytes.
struct RoundTrip {
  const char* name;
  std::string content;
  const char* sendOptions;
  const char* receiveOptions;
};

// Gives 16 times 256, or 4096 bytes, with zero, CR, LF and FF among them. Any translation or line
// handling in a transfer without options would change the content.
std::string everyByteValue() {
  std::string s;
  for (int copy = 0; copy < 16; ++copy) {
    for (int b = 0; b < 256; ++b) s += char(b);
  }
  return s;
}

// The seed is fixed and the standard defines the sequence of mt19937, so each run sends the same
// bytes and a failure can be repeated.
std::string randomBytes(size_t n) {
  std::mt19937 random(12345);
  std::string s(n, '\0');
  for (char& c : s) c = char(random() & 0xFF);
  return s;
}

// Twenty lines of 1000 equal letters, from a to t, so a lost or swapped line shows. With
// lrecl(1000) each line just fits its record, and the send gives 3 and not the 4 of a segmented
// file.
std::string longLines() {
  std::string s;
  for (int i = 0; i < 20; ++i) s += std::string(1000, char('a' + i)) + "\n";
  return s;
}

// GoogleTest finds this by the namespace of the argument. Without it a parameter would be printed
// as the raw bytes of the struct.
void PrintTo(const RoundTrip& r, std::ostream* os) {
  *os << r.name;
}

class RoundTrips : public TalvorTransfer, public testing::WithParamInterface<RoundTrip> {};

// Both commands run under one logon, so the receive fetches what the send has just stored.
TEST_P(RoundTrips, SendThenReceiveGivesTheFileBack) {
  const RoundTrip& t = GetParam();
  write("sent", t.content);
  // LONG gives 90 "sent a:LONG ascii crlf lrecl(1000)". Empty options leave a space before the
  // closing quote, which does no harm to the search below because the same string is both run and
  // looked for.
  std::string send = std::string("90 \"sent a:") + t.name + " " + t.sendOptions + "\"";
  std::string receive = std::string("91 \"back a:") + t.name + " " + t.receiveOptions + "\"";
  e2e::RunResult r = talvor(std::string(kLogon) + send + "\r\n" + receive + "\r\n");
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  EXPECT_NE(r.standardOutput.find(returnCodeLine(3, send)), std::string::npos) << r.standardOutput;
  EXPECT_NE(r.standardOutput.find(returnCodeLine(3, receive)), std::string::npos)
      << r.standardOutput;
  // The file has to exist for the empty cases too: receiving zero bytes still creates it.
  ASSERT_TRUE(exists("back"));
  // Compared inside EXPECT_TRUE so that a mismatch reports two sizes and does not print 3 MiB of
  // bytes.
  EXPECT_TRUE(read("back") == t.content)
      << "sizes " << t.content.size() << " and " << read("back").size();
  EXPECT_NE(r.standardError.find("TRANSFER: TRANS03 File transfer complete\n"), std::string::npos);
}

// The first four cases have no options and must come back byte for byte; the others go through
// text conversion with ascii crlf. CMS FILE has a two-word host name and puts its options after an
// opening parenthesis that is not closed.
INSTANTIATE_TEST_SUITE_P(
    Files, RoundTrips,
    testing::Values(
        RoundTrip{"EMPTY", "", "", ""}, RoundTrip{"ONE", "x", "", ""},
        RoundTrip{"BYTES", everyByteValue(), "", ""},
        RoundTrip{"BIG", randomBytes(3u << 20), "", ""},
        RoundTrip{"TEXT", "First line\nwith [brackets] {braces} \xe9\xe8 \\ | ~\n\nlast\n",
                  "ascii crlf", "ascii crlf"},
        RoundTrip{"EMPTYTXT", "", "ascii crlf", "ascii crlf"},
        RoundTrip{"LONG", longLines(), "ascii crlf lrecl(1000)", "ascii crlf"},
        RoundTrip{"CMS FILE", "cms text\n", "(ascii crlf recfm v lrecl 80", "(ascii crlf"}),
    [](const testing::TestParamInfo<RoundTrip>& param) {
      // GoogleTest accepts only letters, digits and underscores in a test name, so CMS FILE
      // becomes CMS_FILE.
      std::string n = param.param.name;
      for (char& c : n) c = c == ' ' ? '_' : c;
      return n;
    });

// A line of 200 characters is stored as records of 80, 80 and 40, and each record comes back as a
// line of its own. No text is lost, but the return code is 4 and not 3.
TEST_F(TalvorTransfer, LinesLongerThanLreclAreSegmented) {
  write("sent", std::string(200, 'x') + "\n");
  e2e::RunResult r = talvor(std::string(kLogon) + "90 \"sent a:seg ascii crlf lrecl(80)\"\r\n" +
                            "91 \"back a:seg ascii crlf\"\r\n");
  EXPECT_NE(r.standardOutput.find(returnCodeLine(4, "90 \"sent a:seg ascii crlf lrecl(80)\"")),
            std::string::npos)
      << r.standardOutput;
  EXPECT_EQ(read("back"), std::string(80, 'x') + "\n" + std::string(80, 'x') + "\n" +
                              std::string(40, 'x') + "\n");
}

// The order matters: the second send extends the host file made by the first, and both receives
// need the two lines in it. The last one adds them after the line that local already has.
TEST_F(TalvorTransfer, AppendOnBothSides) {
  write("one", "first\n");
  write("two", "second\n");
  write("local", "already here\n");
  e2e::RunResult r =
      talvor(std::string(kLogon) + "90 \"one a:log ascii crlf\"\r\n" +
             "90 \"two a:log ascii crlf append\"\r\n" + "91 \"back a:log ascii crlf\"\r\n" +
             "91 \"local a:log ascii crlf append\"\r\n");
  EXPECT_EQ(read("back"), "first\nsecond\n") << r.standardOutput;
  EXPECT_EQ(read("local"), "already here\nfirst\nsecond\n");
}

// A receive removes the staged file that a program killed during its own receive to the same
// file left; one of a program still running stays.
TEST_F(TalvorTransfer, AReceiveRemovesTheStagedFileOfAKilledProgram) {
  const pid_t killed = ::fork();
  if (killed == 0) ::_exit(0);
  ::waitpid(killed, nullptr, 0);
  const std::string left = ".back.part-" + std::to_string(killed) + "-0";
  const std::string running = ".back.part-" + std::to_string(::getpid()) + "-0";
  write(left, "half a file");
  write(running, "half a file");
  write("sent", "whole\n");
  e2e::RunResult r =
      talvor(std::string(kLogon) + "90 \"sent a:F ascii crlf\"\r\n91 \"back a:F ascii crlf\"\r\n");
  EXPECT_NE(r.standardOutput.find(returnCodeLine(3, "91 \"back a:F ascii crlf\"")),
            std::string::npos)
      << r.standardOutput;
  EXPECT_EQ(read("back"), "whole\n");
  EXPECT_FALSE(exists(left));
  EXPECT_TRUE(exists(running));
}

// Code 5 covers a source that cannot be read and a target that cannot be created. Nothing in this
// run stores a:x on the host, yet the receive must report the local path and not an unknown data
// set.
TEST_F(TalvorTransfer, ALocalFileThatIsNotThereIsFive) {
  e2e::RunResult r = talvor(std::string(kLogon) + "90 \"missing.txt a:x\"\r\n" +
                            "91 \"no/such/dir/file a:x\"\r\n");
  EXPECT_NE(r.standardOutput.find(returnCodeLine(5, "90 \"missing.txt a:x\"")), std::string::npos)
      << r.standardOutput;
  EXPECT_NE(r.standardOutput.find(returnCodeLine(5, "91 \"no/such/dir/file a:x\"")),
            std::string::npos)
      << r.standardOutput;
}

// The quoted TSO name gives 17 and the two-word name with an open parenthesis gives 34. In both
// cases the local target must stay as it was: kept keeps its text and new is not created.
TEST_F(TalvorTransfer, AnUnknownHostDataSetGivesTheHostMessageAndNoFile) {
  write("kept", "old content\n");
  e2e::RunResult r = talvor(std::string(kLogon) + "91 \"kept a:'NOT.THERE' ascii crlf\"\r\n" +
                            "91 \"new a:NOT THERE (ascii crlf\"\r\n");
  EXPECT_NE(r.standardOutput.find(returnCodeLine(17, "91 \"kept a:'NOT.THERE' ascii crlf\"")),
            std::string::npos)
      << r.standardOutput;
  EXPECT_NE(r.standardOutput.find(returnCodeLine(34, "91 \"new a:NOT THERE (ascii crlf\"")),
            std::string::npos)
      << r.standardOutput;
  EXPECT_EQ(read("kept"), "old content\n");
  EXPECT_FALSE(exists("new"));
  EXPECT_NE(r.standardError.find("TRANS17 Missing or incorrect TSO data set name"),
            std::string::npos);
}

// In code page 285 EBCDIC 5B is the pound sign: the command still reaches IND$FILE, and text
// keeps its dollar and pound signs both ways.
TEST_F(TalvorTransfer, ASessionCodePageWithoutTheDollarStillStartsTheProgram) {
  write("sessions.conf", "A UK demo: codepage=285\n");
  // The literal is split after \xa3 because a hex escape takes in every hex digit that follows;
  // joined, it would read as \xa34.
  std::string text =
      "costs $5 or \xa3"
      "4 [sic]\n";
  write("sent", text);
  e2e::RunResult r = talvor(
      std::string(kLogon) + "90 \"sent a:uk ascii crlf\"\r\n" + "91 \"back a:uk ascii crlf\"\r\n",
      {"TALVOR_SESSIONS=" + path("sessions.conf")});
  EXPECT_NE(r.standardOutput.find(returnCodeLine(3, "90 \"sent a:uk ascii crlf\"")),
            std::string::npos)
      << r.standardOutput << r.standardError;
  EXPECT_EQ(read("back"), text);
}

// On a panel that is not a command line the host answers the Enter without starting
// IND$FILE: a system error, not a wait without end.
TEST_F(TalvorTransfer, AHostThatDoesNotStartTheProgramIsNine) {
  write("sent", "data\n");
  e2e::RunResult r = talvor(std::string(kLogon) + "3 PROFILE@E\r\n90 \"sent a:x\"\r\n");
  EXPECT_NE(r.standardOutput.find(returnCodeLine(9, "90 \"sent a:x\"")), std::string::npos)
      << r.standardOutput;
  EXPECT_NE(r.standardError.find("SEND_FILE: the host did not start IND$FILE"), std::string::npos)
      << r.standardError;
}

// The three commands fail for a missing second name, an option that a receive does not take, and
// the session letter q. Each must get its own reply, so a failed line does not end the run.
TEST_F(TalvorTransfer, ParameterErrorsAreTwo) {
  // x has to exist, or the send to q:y could fail with 5 for the local file before its session is
  // looked at.
  write("x", "data");
  e2e::RunResult r = talvor(std::string(kLogon) + "90 \"onlyone\"\r\n" +
                            "91 \"x a:y lrecl(80)\"\r\n" + "90 \"x q:y\"\r\n");
  for (const char* command : {"90 \"onlyone\"", "91 \"x a:y lrecl(80)\"", "90 \"x q:y\""}) {
    EXPECT_NE(r.standardOutput.find(returnCodeLine(2, command)), std::string::npos)
        << r.standardOutput;
  }
}

// The first run proves that this transfer does write progress lines, so their absence in the
// second is the work of QUIET. The return code line still appears, as it is a reply on standard
// output.
TEST_F(TalvorTransfer, QuietLeavesOutTheProgressLines) {
  write("sent", randomBytes(600000));
  e2e::RunResult loud = talvor(std::string(kLogon) + "90 \"sent a:big\"\r\n");
  EXPECT_NE(loud.standardError.find("TRANSFER: "), std::string::npos);
  EXPECT_NE(loud.standardError.find(" bytes sent\n"), std::string::npos) << loud.standardError;
  e2e::RunResult quiet = talvor(std::string(kLogon) + "9 QUIET\r\n90 \"sent a:big\"\r\n");
  EXPECT_EQ(quiet.standardError.find("TRANSFER: "), std::string::npos) << quiet.standardError;
  EXPECT_NE(quiet.standardOutput.find(returnCodeLine(3, "90 \"sent a:big\"")), std::string::npos);
}

// A host program of the test's own over TCP, named as session A by a session table.
class HostOverTcp : public TalvorTransfer {
 protected:
  // Any host program that says "listening on 127.0.0.1:PORT" on its first line; it is
  // stopped (SIGTERM) at the end of the test. options: the rest of the table's line.
  void startHost(std::vector<std::string> argv, const std::string& options = "") {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ASSERT_EQ(::posix_spawnp(&host_, args[0], &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char c;
    while (text.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) text += c;
    ::close(out[0]);
    ASSERT_EQ(text.rfind("listening on 127.0.0.1:", 0), 0u) << text;
    std::string port = text.substr(text.rfind(':') + 1);
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    write("sessions.conf", "A HOST tn3270://127.0.0.1:" + port + " " + options + "\n");
  }
  void TearDown() override {
    if (host_ > 0) {
      ::kill(host_, SIGTERM);
      ::waitpid(host_, nullptr, 0);
    }
    TalvorTransfer::TearDown();
  }
  e2e::RunResult run(const std::string& commands) {
    return talvor(commands, {"TALVOR_SESSIONS=" + path("sessions.conf")});
  }

  pid_t host_ = -1;
};

// The demo host over TCP with dftsize= in the table: the file goes up and comes back byte for
// byte, in records as large as the buffer allows (the data-stream trace shows them): Get
// replies carry the buffer less 27 bytes, the host's Data Inserts the buffer less its 21 of
// headers, both at most the 32000 data bytes the demo host takes or sends in one record.
struct BufferCase {
  int dftsize;
  size_t getReply;
  size_t dataInsert;
};

void PrintTo(const BufferCase& c, std::ostream* os) {
  *os << "dftsize=" << c.dftsize;
}

class DftBuffer : public HostOverTcp, public testing::WithParamInterface<BufferCase> {};

TEST_P(DftBuffer, RecordsFollowTheTableAndTheFileComesBack) {
  const BufferCase& c = GetParam();
  startHost({TALVOR_HOST, "--listen", "127.0.0.1:0"},
            "dftsize=" + std::to_string(c.dftsize) + " trace=transfer.trc");
  const std::string content = randomBytes(300000);
  write("sent", content);
  const std::string send = "90 \"sent a:sized\"", receive = "91 \"back a:sized\"";
  e2e::RunResult r = run(std::string(kLogon) + send + "\r\n" + receive + "\r\n");
  EXPECT_NE(r.standardOutput.find(returnCodeLine(3, send)), std::string::npos)
      << r.standardOutput << r.standardError;
  EXPECT_NE(r.standardOutput.find(returnCodeLine(3, receive)), std::string::npos)
      << r.standardOutput;
  EXPECT_TRUE(read("back") == content)
      << "sizes " << content.size() << " and " << read("back").size();
  const std::string trace = read("transfer.trc");
  EXPECT_EQ(testsupport::largestTracedRecord(trace, "GetReply"), c.getReply);
  EXPECT_EQ(testsupport::largestTracedRecord(trace, "DataInsert"), c.dataInsert);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DftBuffer,
                         testing::Values(BufferCase{256, 256 - 27, 256 - 21},
                                         BufferCase{4096, 4096 - 27, 4096 - 21},
                                         BufferCase{16384, 16384 - 27, 16384 - 21},
                                         BufferCase{32767, 32000, 32000}),
                         [](const testing::TestParamInfo<BufferCase>& param) {
                           return std::to_string(param.param.dftsize);
                         });

// A host of its own (fake_host.py) for what the demo host does not do.
class MisbehavingHost : public HostOverTcp {
 protected:
  // Starts the fake host and writes a session table naming it as session A.
  void start(const char* mode) { startHost({"python3", FAKE_HOST, mode}); }
};

TEST_F(MisbehavingHost, ADroppedConnectionIsNineAndLeavesNoPartialFile) {
  start("drop");
  write("kept", "old content\n");
  e2e::RunResult r = run("1 A\r\n91 \"kept a:DATA ascii crlf\"\r\n");
  EXPECT_NE(r.standardOutput.find(returnCodeLine(9, "91 \"kept a:DATA ascii crlf\"")),
            std::string::npos)
      << r.standardOutput;
  EXPECT_NE(r.standardError.find("the host connection ended during the transfer"),
            std::string::npos)
      << r.standardError;
  EXPECT_EQ(read("kept"), "old content\n");
  EXPECT_EQ(entries(), 4u) << "home, commands.tal, sessions.conf, kept: nothing staged is left";
}

// A host that is alive but slow (talvor-host answering each record after 200 ms): TIMEOUT
// cancels the transfer, the host is told and ends the exchange, and nothing is stored there.
TEST_F(MisbehavingHost, TimeoutCancelsATransferTheHostIsRunning) {
  // Port 0 lets the system pick a free port, which startHost() reads from the first line, so test
  // runs side by side do not collide.
  startHost({TALVOR_HOST, "--listen", "127.0.0.1:0", "--delay", "200"});
  // The size and the delay for each record together keep the transfer going until TIMEOUT=1 runs
  // out.
  write("sent", std::string(3u << 20, 'x'));
  e2e::RunResult r =
      run("-A\r\n1 A\r\n3 DEMO@TDEMO@E\r\n9 TIMEOUT=1\r\n90 \"sent a:slow\"\r\n"
          "3 LISTCAT@E\r\n5\r\n");
  EXPECT_NE(r.standardOutput.find(returnCodeLine(27, "90 \"sent a:slow\"")), std::string::npos)
      << r.standardOutput << r.standardError;
  EXPECT_NE(r.standardError.find("TRANSFER: TRANS13"), std::string::npos) << r.standardError;
  EXPECT_NE(r.standardOutput.find("IN CATALOG"), std::string::npos) << "the host is back at READY";
  // The file sent as slow would be listed under the user's prefix as DEMO.SLOW if the host had
  // kept it.
  EXPECT_EQ(r.standardOutput.find("DEMO.SLOW"), std::string::npos) << r.standardOutput;
}

TEST_F(MisbehavingHost, TimeoutExpiryIsTwentySeven) {
  start("stall");
  e2e::RunResult r = run("1 A\r\n9 TIMEOUT=1\r\n91 \"got a:DATA\"\r\n");
  EXPECT_NE(r.standardOutput.find(returnCodeLine(27, "91 \"got a:DATA\"")), std::string::npos)
      << r.standardOutput << r.standardError;
  EXPECT_FALSE(exists("got"));
}

}  // namespace
