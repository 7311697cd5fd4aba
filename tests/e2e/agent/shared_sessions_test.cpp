// Shared sessions as users meet them: talvor runs on a share=yes session of the demo host,
// one after another and side by side, with the session agent they start on demand.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "sessions/link.h"
#include "tests/ehllapi/scripted_host.h"
#include "tests/support/private_agent.h"
#include "tests/support/program_run.h"
#include "tests/support/trace_records.h"

namespace {

constexpr const char* kLogon = "-A\r\n1 A\r\n3 DEMO@TDEMO@E\r\n6 READY\r\n";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The 1920 bytes a COPY_PS wrote, found by the first row of the READY screen.
std::string readyScreen(const std::string& output) {
  std::size_t at = output.find(" DEMO005I DEMO logged on at ");
  return at == std::string::npos ? std::string() : output.substr(at, 1920);
}

class SharedSessions : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/talvor-shared-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ / "home");
    std::filesystem::create_directory(dir_ / "pipes");
    std::filesystem::permissions(dir_ / "pipes", std::filesystem::perms::owner_all);
    table_ = write("sessions.conf", "A DEMO demo: share=yes\nB PRIV demo:\n");
  }
  void TearDown() override {
    agent({"--stop"});
    std::filesystem::remove_all(dir_);
  }

  std::string write(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::vector<std::string> environment(std::vector<std::string> extra = {}) const {
    extra.push_back("HOME=" + (dir_ / "home").string());
    extra.push_back("XDG_CONFIG_HOME=");
    extra = testsupport::privateAgentEnvironment((dir_ / "pipes").string(), std::move(extra));
    extra.push_back("TALVOR_AGENT=" + std::string(AGENT_PROGRAM));
    extra.push_back("TALVOR_SHARE=");
    bool named = false;
    for (const std::string& e : extra) named = named || e.starts_with("TALVOR_SESSIONS=");
    if (!named) extra.push_back("TALVOR_SESSIONS=" + table_);
    return extra;
  }

  e2e::RunResult talvor(const std::string& commands, std::vector<std::string> env = {}) {
    e2e::RunOptions options;
    options.program = TALVOR_PROGRAM;
    options.args = {write("commands-" + std::to_string(++runs_) + ".tal", commands)};
    options.environment = environment(std::move(env));
    options.workingDirectory = dir_.string();
    return e2e::runProgram(options);
  }

  e2e::RunResult agent(std::vector<std::string> args, std::vector<std::string> env = {}) {
    e2e::RunOptions options;
    options.program = AGENT_PROGRAM;
    options.args = std::move(args);
    options.environment = environment(std::move(env));
    return e2e::runProgram(options);
  }

  // A talvor that stays connected while the test runs others: it reads its command file from
  // a FIFO that the test writes into, and ends when the test closes it.
  struct Driver {
    pid_t pid = -1;
    int commands = -1;
    std::string output;
  };
  Driver startDriver() {
    Driver d;
    const std::string fifo = (dir_ / ("driver-" + std::to_string(++runs_))).string();
    d.output = fifo + ".out";
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> env = e2e::mergedEnvironment(environment());
    d.pid = ::fork();
    if (d.pid == 0) {
      const int out = ::open(d.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      const int in = ::open("/dev/null", O_RDONLY);
      ::dup2(in, 0);
      ::setsid();
      const std::string program = TALVOR_PROGRAM;
      std::vector<std::string> args{fifo};
      std::vector<char*> argv = e2e::argumentVector(program, args);
      std::vector<char*> envp = e2e::pointersTo(env);
      ::execve(TALVOR_PROGRAM, argv.data(), envp.data());
      ::_exit(127);
    }
    d.commands = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // not for the next driver
    return d;
  }
  void send(Driver& d, const std::string& lines) {
    ASSERT_EQ(::write(d.commands, lines.data(), lines.size()), ssize_t(lines.size()));
  }
  // Waits (a bounded number of looks, 50 ms apart) until the driver's output holds the text.
  std::string awaitOutput(const Driver& d, const std::string& text, int looks = 600) {
    std::string out;
    for (int look = 0; look < looks; ++look) {
      out = readFile(d.output);
      if (out.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return out;
  }
  int finish(Driver& d) {
    ::close(d.commands);
    int status = 0;
    ::waitpid(d.pid, &status, 0);
    return status;
  }
  // Looks at --list until it shows (or no longer shows) the text; what it showed last.
  std::string awaitListing(const std::string& text, bool present) {
    std::string shown;
    for (int look = 0; look < 600; ++look) {
      shown = agent({"--list"}).standardOutput;
      if ((shown.find(text) != std::string::npos) == present) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return shown;
  }

  // A link to the running agent, as the test's own client: a terminal, or a control one.
  std::unique_ptr<sessions::agent::Link> link(sessions::agent::Role role) {
    ::setenv("TALVOR_PIPE_DIR", (dir_ / "pipes").c_str(), 1);
    std::string error;
    auto l = sessions::agent::Link::connect({sessions::agent::kProtocolVersion, role, "test"},
                                            sessions::agent::Start::Never, &error);
    EXPECT_NE(l, nullptr) << error;
    return l;
  }
  // Kills the agent and waits until it has gone (its socket refuses).
  void killAgent() {
    std::uint32_t pid = 0;
    if (auto l = link(sessions::agent::Role::Control)) pid = l->agentPid();
    ASSERT_NE(pid, 0u);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    agentPid_ = pid;
    awaitListing("talvor-agent is not running", true);
  }
  std::string goneLine() const {
    return "HLLAPERR: session A: the host connection ended: talvor-agent[" +
           std::to_string(agentPid_) + "] has gone\n";
  }

  std::filesystem::path dir_;
  std::string table_;
  int runs_ = 0;
  std::uint32_t agentPid_ = 0;
};

// Each line of output that reports a command's return code, as "code command".
std::vector<std::string> codes(const std::string& output) {
  const std::regex line("EHLLAPI return code is ([0-9]+), for command: ([^\r]*)\r\n");
  std::vector<std::string> found;
  for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
    found.push_back((*it)[1].str() + " " + (*it)[2].str());
  return found;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(SharedSessions, ALogonOutlivesTheRunThatMadeIt) {
  e2e::RunResult first = talvor(kLogon);
  EXPECT_EQ(first.exitCode, 0) << first.standardError;
  EXPECT_EQ(first.standardOutput,
            "AUTOWSON: AutoWait is now ON.\r\nEHLLAPI returned length data: 82\r\n");
  EXPECT_EQ(agent({"--list"}).standardOutput,
            "A  A DEMO demo: share=yes  (connected)\n     no program attached\n");
  // The next run finds the READY prompt where the first left it.
  e2e::RunResult next = talvor("1 A\r\n6 READY\r\n");
  EXPECT_EQ(next.standardOutput, "EHLLAPI returned length data: 82\r\n");
  EXPECT_EQ(next.standardError, "");
  // A session without share=yes stays in each program, as ever.
  e2e::RunResult priv = talvor("1 B\r\n6 READY\r\n");
  EXPECT_NE(priv.standardOutput.find("EHLLAPI return code is 24"), std::string::npos)
      << priv.standardOutput;
}

TEST_F(SharedSessions, TalvorShareNoKeepsEverySessionInTheProgram) {
  talvor(kLogon, {"TALVOR_SHARE=no"});
  EXPECT_EQ(agent({"--list"}).standardOutput, "talvor-agent is not running\n");
  e2e::RunResult next = talvor("1 A\r\n6 READY\r\n", {"TALVOR_SHARE=no"});
  EXPECT_NE(next.standardOutput.find("EHLLAPI return code is 24"), std::string::npos)
      << next.standardOutput;
}

TEST_F(SharedSessions, SharingRulesWhileADriverRuns) {
  Driver driver = startDriver();
  send(driver, std::string(kLogon) + "5\r\n11\r\n");
  const std::string driven = readyScreen(awaitOutput(driver, " READY"));
  ASSERT_EQ(driven.size(), 1920u) << readFile(driver.output);
  const std::string reserved = awaitListing("RESERVE", true);
  EXPECT_NE(reserved.find("  talvor  WRITE_SUPER  RESERVE\n"), std::string::npos) << reserved;

  // A second program with the default options is refused; nothing it does reaches the host.
  e2e::RunResult second = talvor("1 A\r\n3 X@E\r\n");
  EXPECT_NE(second.standardOutput.find("EHLLAPI return code is 11, for command: 1 A"),
            std::string::npos)
      << second.standardOutput;
  // A monitor sees the driver's screen byte for byte.
  e2e::RunResult monitor = talvor("9 SUPER_WRITE\r\n1 A\r\n5\r\n");
  EXPECT_EQ(readyScreen(monitor.standardOutput), driven);
  // Under a WRITE_SUPER driver only SUPER_WRITE may join, not even a program that only reads.
  e2e::RunResult reader = talvor("9 READ_WRITE\r\n1 A\r\n");
  EXPECT_NE(reader.standardOutput.find("EHLLAPI return code is 11"), std::string::npos);

  // The driver is killed: its RESERVE and its claim on the session end with it.
  ::kill(driver.pid, SIGKILL);
  finish(driver);
  const std::string after = awaitListing("RESERVE", false);
  EXPECT_EQ(after, "A  A DEMO demo: share=yes  (connected)\n     no program attached\n");
  e2e::RunResult now = talvor("1 A\r\n6 READY\r\n");
  EXPECT_EQ(now.standardOutput, "EHLLAPI returned length data: 82\r\n");
}

// A CONNECT_PS to the session a program is on already takes the sharing words and KEY$ it has
// set since: the claim changes, unless the programs connected forbid the new one (11; the old
// claim stays, as if the connect had not been made).
TEST_F(SharedSessions, AConnectToTheSameSessionTakesTheNewSharingOptions) {
  struct Case {
    const char* name;
    const char* first;   // the driver's sharing words for its logon
    const char* holder;  // the words of a program connected meanwhile; nullptr for none
    const char* change;  // the driver's words for its second CONNECT_PS
    bool changed;        // the second CONNECT_PS answers 0 (else 11)
    const char* joiner;  // the words of a program connecting last
    bool joins;
  };
  const Case cases[] = {
      {"narrowed to WRITE_SUPER", "WRITE_WRITE", nullptr, "WRITE_SUPER", true, "WRITE_WRITE",
       false},
      {"narrowed by a key", "WRITE_WRITE", nullptr, "KEY$SECRET01", true, "WRITE_WRITE", false},
      {"a key the joiner gives too", "WRITE_WRITE", nullptr, "KEY$SECRET01", true,
       "WRITE_WRITE,KEY$SECRET01", true},
      {"widened to WRITE_WRITE", "WRITE_SUPER", nullptr, "WRITE_WRITE", true, "WRITE_WRITE", true},
      {"a narrowing the holder forbids", "WRITE_WRITE", "WRITE_WRITE", "WRITE_SUPER", false,
       "WRITE_WRITE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driver driver = startDriver();
    send(driver, std::string("9 ") + c.first + "\r\n" + kLogon);
    ASSERT_NE(awaitOutput(driver, "data: 82").find("data: 82"), std::string::npos);
    Driver holder;
    if (c.holder != nullptr) {
      holder = startDriver();
      send(holder, std::string("9 ") + c.holder + "\r\n1 A\r\n7\r\n");
      const std::string held = awaitOutput(holder, "length data");
      ASSERT_NE(held.find("length data"), std::string::npos) << held;
    }
    // The query after the connect marks its end in the output.
    send(driver, std::string("9 ") + c.change + "\r\n1 A\r\n7\r\n");
    const std::string changed = awaitOutput(driver, "data: 162");
    ASSERT_NE(changed.find("data: 162"), std::string::npos) << changed;
    EXPECT_EQ(changed.find("EHLLAPI return code is 11, for command: 1 A") == std::string::npos,
              c.changed)
        << changed;
    if (!c.changed) {
      EXPECT_NE(changed.find("; the program keeps its claim as WRITE_WRITE\n"), std::string::npos)
          << changed;
      EXPECT_NE(agent({"--list"}).standardOutput.find("  talvor  WRITE_WRITE\n"),
                std::string::npos);
    }
    e2e::RunResult joiner = talvor(std::string("9 ") + c.joiner + "\r\n1 A\r\n");
    EXPECT_EQ(joiner.standardOutput.find("EHLLAPI return code is 11, for command: 1 A") ==
                  std::string::npos,
              c.joins)
        << joiner.standardOutput;
    finish(driver);
    if (c.holder != nullptr) finish(holder);
    agent({"--stop"});
  }
}

// After a second CONNECT_PS as READ_WRITE the program only reads: its SET_CURSOR no longer
// moves the shared cursor; connected again as a writer, it does.
TEST_F(SharedSessions, AConnectAsReadWriteMakesTheProgramAReader) {
  struct Case {
    const char* name;
    const char* connects;  // after the logon, before the SET_CURSOR
    const char* cursor;    // where QUERY_CURSOR_LOC then finds it: 162 after the logon
  };
  const Case cases[] = {
      {"read-only", "9 READ_WRITE\r\n1 A\r\n", "162"},
      {"a writer again", "9 READ_WRITE\r\n1 A\r\n9 WRITE_SUPER\r\n1 A\r\n", "161"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunResult r = talvor(std::string(kLogon) + "7\r\n" + c.connects + "40 x 1 161\r\n7\r\n");
    const std::size_t before = r.standardOutput.find("EHLLAPI returned length data: 162\r\n");
    ASSERT_NE(before, std::string::npos) << r.standardOutput;
    EXPECT_NE(r.standardOutput.find(
                  std::string("EHLLAPI returned length data: ") + c.cursor + "\r\n", before + 1),
              std::string::npos)
        << r.standardOutput;
    agent({"--stop"});
  }
}

// A program that only reads sends nothing: each of its writes answers 5, and neither the screen
// nor the cursor moves.
TEST_F(SharedSessions, AReadOnlyProgramsWritesAnswer5AndReachNothing) {
  talvor(kLogon);
  const char* const writes[] = {"3 LISTCAT@E", "15 X 1 81", "33 X 1 81", "40 x 1 1"};
  std::string commands = "9 READ_WRITE\r\n1 A\r\n7\r\n";
  for (const char* write : writes) commands += std::string(write) + "\r\n";
  commands += "7\r\n6 READY\r\n5\r\n";
  e2e::RunResult reader = talvor(commands);
  for (const char* write : writes) {
    EXPECT_NE(reader.standardOutput.find(std::string("EHLLAPI return code is 5, for command: ") +
                                         write + "\r\n"),
              std::string::npos)
        << write << "\n"
        << reader.standardOutput;
  }
  const std::string screen = readyScreen(reader.standardOutput);
  EXPECT_EQ(screen.find("CATALOG"), std::string::npos);
  EXPECT_EQ(screen.find('X'), std::string::npos);
  // QUERY_CURSOR_LOC before and after the writes: the same position.
  const std::regex cursor("EHLLAPI returned length data: ([0-9]+)\r\n");
  std::vector<std::string> positions;
  for (std::sregex_iterator it(reader.standardOutput.begin(), reader.standardOutput.end(), cursor),
       end;
       it != end; ++it)
    positions.push_back((*it)[1]);
  ASSERT_GE(positions.size(), 2u) << reader.standardOutput;
  EXPECT_EQ(positions[0], positions[1]);
}

TEST_F(SharedSessions, ASessionHeldUnderAnotherDefinitionIsRefused) {
  talvor(kLogon);
  const std::string other = write("other.conf", "A OTHER demo: share=yes\n");
  e2e::RunResult r = talvor("1 A\r\n", {"TALVOR_SESSIONS=" + other});
  EXPECT_EQ(r.standardError,
            "HLLAPERR: session A: session A is held as \"A DEMO demo: share=yes\", not \"A OTHER "
            "demo: share=yes\"\n");
  EXPECT_NE(r.standardOutput.find("EHLLAPI return code is 9, for command: 1 A"), std::string::npos)
      << r.standardOutput;
}

// One command file over logon, fields, searches, the cursor and the OIA, run on a shared
// session and on a private one.
TEST_F(SharedSessions, TheSameCommandFileGivesTheSameOutputSharedAndPrivate) {
  const std::string commands = std::string(kLogon) +
                               "5\r\n"
                               "7\r\n"
                               "13 x 103\r\n"
                               "3 LISTCAT@E\r\n"
                               "6 CATALOG.DEMO.USERCAT\r\n"
                               "8 x 80 81\r\n"
                               "14 x 1 81\r\n"
                               "31 T 2 81\r\n"
                               "32 T 2 81\r\n"
                               "34 x 10 81\r\n"
                               "33 HELLO 5 81\r\n"
                               "40 x 1 161\r\n"
                               "7\r\n"
                               // AUTORESET ends insert mode and an operator error first.
                               "3 @0abcd@L@L@L@L@I\r\n"
                               "3 zz\r\n"
                               "6 zzcd\r\n"
                               "40 x 1 2\r\n"
                               "3 x\r\n"
                               "13 x 103\r\n"
                               "3 @0y\r\n"
                               "6 yzcd\r\n"
                               "3 @C\r\n"
                               "5\r\n";
  e2e::RunResult priv = talvor(commands, {"TALVOR_SHARE=no"});
  e2e::RunResult shared = talvor(commands);
  // The logon time may differ between the two runs.
  const std::regex clock("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
  EXPECT_EQ(std::regex_replace(shared.standardOutput, clock, "hh:mm:ss"),
            std::regex_replace(priv.standardOutput, clock, "hh:mm:ss"));
  EXPECT_EQ(shared.standardError, priv.standardError);
  EXPECT_NE(agent({"--list"}).standardOutput.find("(connected)"), std::string::npos);
}

// File transfer both ways: the program's own file, sent and received through the agent, as
// it is in the program.
TEST_F(SharedSessions, TransfersBothWaysGiveTheSameOutputAndFilesSharedAndPrivate) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of the notes\n";
  write("sent", text);
  const std::string commands = std::string(kLogon) +
                               "90 \"sent a:notes ascii crlf\"\r\n"
                               "91 \"back a:notes ascii crlf\"\r\n"
                               "91 \"back a:notes ascii crlf append\"\r\n"
                               "90 \"missing a:other ascii\"\r\n"
                               "91 \"back a:nosuchfile ascii\"\r\n";
  e2e::RunResult priv = talvor(commands, {"TALVOR_SHARE=no"});
  const std::string privateBack = readFile((dir_ / "back").string());
  std::filesystem::remove(dir_ / "back");
  e2e::RunResult shared = talvor(commands);
  EXPECT_EQ(shared.standardOutput, priv.standardOutput);
  EXPECT_EQ(shared.standardError, priv.standardError);
  EXPECT_NE(shared.standardOutput.find("EHLLAPI return code is 3, for command: 91"),
            std::string::npos)
      << shared.standardOutput;
  EXPECT_EQ(readFile((dir_ / "back").string()), text + text);
  EXPECT_EQ(privateBack, text + text);
}

// The agent's transfers take the DFT buffer of the table line: with dftsize=4096 the records
// both ways fill 4096 bytes (the trace the agent writes shows their data), and the file comes
// back whole.
TEST_F(SharedSessions, TransfersFollowTheTablesDftBuffer) {
  table_ = write("sized.conf", "A DEMO demo: share=yes dftsize=4096 trace=shared.trc\n");
  std::string content;
  for (int i = 0; i < 40000; ++i) content += char(i * 37 + (i >> 7));
  write("sent", content);
  e2e::RunResult r = talvor(std::string(kLogon) + "90 \"sent a:sized\"\r\n91 \"back a:sized\"\r\n");
  for (const char* command : {"90 \"sent a:sized\"", "91 \"back a:sized\""}) {
    EXPECT_NE(r.standardOutput.find(std::string("EHLLAPI return code is 3, for command: ") +
                                    command + "\r\n"),
              std::string::npos)
        << r.standardOutput << r.standardError;
  }
  EXPECT_TRUE(readFile((dir_ / "back").string()) == content);
  const std::string trace = readFile((dir_ / "shared.trc").string());
  EXPECT_EQ(testsupport::largestTracedRecord(trace, "GetReply"), 4096u - 27);
  EXPECT_EQ(testsupport::largestTracedRecord(trace, "DataInsert"), 4096u - 21);
}

// A host that floods one session of the agent holds up no other: a program's calls on another
// session all answer, while the flood goes on.
TEST_F(SharedSessions, AFloodingHostHoldsUpNoOtherSession) {
  ehllapi::testing_support::Flood flood;
  ehllapi::testing_support::ScriptedHost host(
      [&flood](ehllapi::testing_support::FakeHost& h) { floodScreens(h, flood); });
  ASSERT_FALSE(host.address.empty());
  table_ = write("flood.conf",
                 "A DEMO demo: share=yes\nF FLOOD tn3270://" + host.address + " share=yes\n");
  // F stays open in the agent, flooded, after the program that opened it has ended.
  e2e::RunResult opened = talvor("1 F\r\n");
  EXPECT_EQ(opened.standardOutput, "") << opened.standardError;
  const std::uint64_t before = flood.screens;
  std::string commands = kLogon;
  constexpr int kCalls = 200;
  for (int i = 0; i < kCalls; ++i)
    commands += i % 2 == 0 ? "40 x 1 161\r\n7\r\n" : "40 x 1 162\r\n7\r\n";
  e2e::RunResult other = talvor(commands);
  EXPECT_EQ(other.exitCode, 0) << other.standardError;
  std::size_t answered = 0;
  for (std::size_t at = 0;
       (at = other.standardOutput.find("length data: 16", at)) != std::string::npos; ++at)
    ++answered;
  EXPECT_EQ(answered, std::size_t(kCalls)) << other.standardOutput;
  EXPECT_GT(flood.screens, before) << "the host did not flood meanwhile";
  flood.stop = true;
  agent({"--stop"});
}

// After the agent's death nothing answers from the screen it left: every function on the
// session answers 1 (QUERY_CLOSE_INTERCEPT 12, the session stopped), a wait string ends, an
// interruptible PAUSE ends at once, and one HLLAPERR: line says why (besides the line that
// explains each failed command's code).
TEST_F(SharedSessions, AfterTheAgentsDeathTheFunctionsAnswerThatTheSessionEnded) {
  Driver driver = startDriver();
  send(driver, std::string(kLogon) + "23 AB\r\n41 A\r\n9 IPAUSE\r\n7\r\n");
  awaitOutput(driver, "EHLLAPI returned length data: 162");
  killAgent();
  const std::vector<std::string> table = {"1 5",
                                          "1 6 READY",
                                          "1 7",
                                          "1 8 x 10 81",
                                          "1 13 x 103",
                                          "1 14 x 1 81",
                                          "1 24 A",
                                          "1 31 T 2 81",
                                          "1 34 x 10 81",
                                          "12 42 A",
                                          "1 3 x",
                                          "1 15 X 1 81",
                                          "1 33 X 1 81",
                                          "1 40 x 1 1",
                                          "1 4",
                                          "1 11",
                                          "1 7 x 0 0 NOT_ON_THE_SCREEN",
                                          "26 18 x 2400"};
  std::string commands;
  for (const std::string& row : table) commands += row.substr(row.find(' ') + 1) + "\r\n";
  send(driver, commands);
  finish(driver);
  const std::string out = readFile(driver.output);
  EXPECT_EQ(codes(out), table) << out;
  EXPECT_EQ(occurrences(out, "HLLAPERR: session A: "), 1u) << out;
  EXPECT_NE(out.find(goneLine()), std::string::npos) << out;
}

// A write held back by a person's take-over, waiting for the hand-back, ends with the agent's
// death: 1 at once, not 4 after the minute it would wait.
TEST_F(SharedSessions, AWriteWaitingForTheHandBackAnswers1WhenTheAgentDies) {
  Driver driver = startDriver();
  send(driver, kLogon);
  awaitOutput(driver, "EHLLAPI returned length data: 82");
  auto terminal = link(sessions::agent::Role::Terminal);
  ASSERT_NE(terminal, nullptr);
  std::string error;
  int region = -1;
  std::optional<sessions::agent::Message> attached =
      terminal->request(sessions::agent::Attach{'A', "A DEMO demo: share=yes", dir_.string(),
                                                sessions::agent::kDefaultSharing, "", false},
                        &error, &region);
  ASSERT_TRUE(attached.has_value()) << error;
  ::close(region);
  ASSERT_EQ(std::get<sessions::agent::Answer>(*attached).status, sessions::agent::Status::Ok)
      << std::get<sessions::agent::Answer>(*attached).reason;
  ASSERT_EQ(terminal->request(sessions::agent::TakeOver{true}, &error),
            sessions::agent::Message{sessions::agent::Answer{}});
  send(driver, "3 x\r\n");
  awaitListing("WAITING FOR THE HAND-BACK", true);
  killAgent();
  finish(driver);
  const std::string out = readFile(driver.output);
  EXPECT_EQ(codes(out), std::vector<std::string>{"1 3 x"}) << out;
  EXPECT_NE(out.find(goneLine()), std::string::npos) << out;
}

// A pipe as a transfer's local file, with the PIPE option: fed (or read) by another process,
// it is sent (or received) as a file is, on a shared session and on a private one.
TEST_F(SharedSessions, APipeTransfersWithThePipeOption) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + " through the pipe\n";
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* share : {"", "no"}) {
    SCOPED_TRACE(*share == '\0' ? "shared" : "private");
    std::thread feeder([&] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      (void)!::write(fd, text.data(), text.size());
      ::close(fd);
    });
    std::string back;
    std::thread reader([&] {
      // Opened after the send has read its end: the receive's open waits for it.
      feeder.join();
      const int fd = ::open(fifo.c_str(), O_RDONLY);
      char buffer[4096];
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) back.append(buffer, size_t(n));
      ::close(fd);
    });
    e2e::RunResult r =
        talvor(std::string(kLogon) + "9 TIMEOUT=1\r\n" + "90 \"fifo a:piped ascii crlf pipe\"\r\n" +
                   "91 \"fifo a:piped ascii crlf pipe\"\r\n",
               {std::string("TALVOR_SHARE=") + share});
    reader.join();
    for (const char* command :
         {"90 \"fifo a:piped ascii crlf pipe\"", "91 \"fifo a:piped ascii crlf pipe\""}) {
      EXPECT_NE(r.standardOutput.find(std::string("EHLLAPI return code is 3, for command: ") +
                                      command + "\r\n"),
                std::string::npos)
          << r.standardOutput << r.standardError;
    }
    EXPECT_TRUE(back == text) << back.size() << " bytes came back of " << text.size();
    agent({"--stop"});
  }
}

// A pipe nobody feeds as a transfer's file: refused without the PIPE option; with it, the
// transfer waits for the pipe and gives up at its time-out, and meanwhile a program on another
// session of the same agent is served as ever. A receive into a pipe nobody reads waits for a
// reader as long.
TEST_F(SharedSessions, APipeNobodyFeedsHoldsUpOnlyItsTransfer) {
  table_ = write("two.conf", "A DEMO demo: share=yes\nC OTHER demo: share=yes\n");
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  e2e::RunResult refused = talvor(std::string(kLogon) + "90 \"fifo a:notes ascii crlf\"\r\n" +
                                  "91 \"fifo a:notes ascii crlf\"\r\n");
  EXPECT_NE(refused.standardOutput.find(
                "EHLLAPI return code is 5, for command: 90 \"fifo a:notes ascii crlf\"\r\n"
                "EHLLAPI return code is 5, for command: 91 \"fifo a:notes ascii crlf\"\r\n"),
            std::string::npos)
      << refused.standardOutput;
  EXPECT_EQ(refused.standardError,
            "HLLAPERR: SEND_FILE: fifo is a pipe, not a regular file; the PIPE option transfers "
            "through one\n"
            "HLLAPERR: RECEIVE_FILE: fifo is a pipe, not a regular file; the PIPE option "
            "transfers through one\n");

  // The drivers run in the test's directory: they name the pipes in full.
  const std::string sending = "90 \"" + fifo + " a:notes ascii crlf pipe\"";
  Driver sender = startDriver();
  send(sender, std::string(kLogon) + "9 TIMEOUT=1\r\n" + sending + "\r\n");
  Driver receiver = startDriver();
  const std::string unread = (dir_ / "unread").string();
  ASSERT_EQ(::mkfifo(unread.c_str(), 0600), 0);
  send(receiver, "9 TIMEOUT=1\r\n91 \"" + unread + " a:notes ascii crlf pipe\"\r\n");
  // The sender has the pipe open: its transfer runs, or is about to.
  const std::string pipeLink = "/proc/" + std::to_string(sender.pid) + "/fd";
  bool opened = false;
  for (int look = 0; look < 600 && !opened; ++look) {
    for (const auto& fd : std::filesystem::directory_iterator(pipeLink)) {
      std::error_code ignored;
      opened = opened || std::filesystem::read_symlink(fd.path(), ignored) == fifo;
    }
    if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(opened) << readFile(sender.output);
  e2e::RunResult other = talvor("-A\r\n1 C\r\n3 DEMO@TDEMO@E\r\n6 READY\r\n40 x 1 161\r\n7\r\n");
  EXPECT_EQ(other.standardOutput,
            "AUTOWSON: AutoWait is now ON.\r\nEHLLAPI returned length data: 82\r\n"
            "EHLLAPI returned length data: 161\r\n");
  EXPECT_EQ(readFile(sender.output).find("for command: 90"), std::string::npos)
      << "the transfer ended before the other program's calls";
  // TIMEOUT=1: half a minute, and the host's end of the cancelled exchange.
  const std::string sent = awaitOutput(sender, "for command: 90", 1200);
  EXPECT_NE(sent.find("EHLLAPI return code is 27, for command: " + sending), std::string::npos)
      << sent;
  const std::string received = awaitOutput(receiver, "for command: 91", 1200);
  EXPECT_NE(received.find("HLLAPERR: RECEIVE_FILE: nobody opened the pipe " + unread +
                          " for reading within 30 s\nEHLLAPI return code is 27, for command: 91"),
            std::string::npos)
      << received;
  finish(sender);
  finish(receiver);
}

TEST_F(SharedSessions, ListCloseAndStop) {
  talvor(kLogon);
  e2e::RunResult closed = agent({"--close", "a"});
  EXPECT_EQ(closed.exitCode, 0) << closed.standardError;
  // The session was closed in the agent: the next run opens it afresh, at the logon panel.
  e2e::RunResult next = talvor("1 A\r\n6 READY\r\n");
  EXPECT_NE(next.standardOutput.find("EHLLAPI return code is 24"), std::string::npos)
      << next.standardOutput;
  talvor(kLogon);
  EXPECT_EQ(agent({"--stop"}).exitCode, 0);
  EXPECT_EQ(agent({"--list"}).standardOutput, "talvor-agent is not running\n");
  // A share=yes session starts the agent again.
  talvor("1 A\r\n");
  EXPECT_NE(agent({"--list"}).standardOutput.find("A  A DEMO demo: share=yes"), std::string::npos);
}

TEST_F(SharedSessions, ASecondAgentNameIsASeparateAgent) {
  const std::string farm = "TALVOR_AGENT_NAME=farm-2.b";
  e2e::RunResult logon = talvor(kLogon, {farm});
  EXPECT_EQ(logon.exitCode, 0) << logon.standardError;
  EXPECT_EQ(agent({"--list"}).standardOutput, "talvor-agent is not running\n");
  const std::string held = "A  A DEMO demo: share=yes  (connected)\n     no program attached\n";
  EXPECT_EQ(agent({"-L", "farm-2.b", "--list"}).standardOutput, held);
  EXPECT_EQ(agent({"--list"}, {farm}).standardOutput, held);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "pipes" / "talvor-agent-farm-2.b.sock"));

  // The default agent's session A is another one: it opens at the logon panel.
  e2e::RunResult other = talvor("1 A\r\n6 READY\r\n");
  EXPECT_NE(other.standardOutput.find("EHLLAPI return code is 24"), std::string::npos)
      << other.standardOutput;
  EXPECT_EQ(agent({"-L", "default", "--list"}).standardOutput,
            "A  A DEMO demo: share=yes  (connected)\n     no program attached\n");
  e2e::RunResult again = talvor("1 A\r\n6 READY\r\n", {farm});
  EXPECT_EQ(again.standardOutput, "EHLLAPI returned length data: 82\r\n");

  // Stopping one leaves the other.
  EXPECT_EQ(agent({"-L", "farm-2.b", "--stop"}).exitCode, 0);
  EXPECT_EQ(agent({"-L", "farm-2.b", "--list"}).standardOutput,
            "talvor-agent -L farm-2.b is not running\n");
  EXPECT_NE(agent({"--list"}).standardOutput.find("A  A DEMO demo: share=yes"), std::string::npos);
}

TEST_F(SharedSessions, ANameThatCannotNameAnAgentIsRefused) {
  struct Case {
    std::string name;
    std::string shown;
    std::string problem;
  };
  const std::string unprintable = "it holds a space or a character that cannot be printed";
  for (const Case& c : {
           Case{"a/b", "a/b", "it holds a '/'"},
           Case{"..", "..", "it holds \"..\""},
           Case{"x..y", "x..y", "it holds \"..\""},
           Case{"two words", "two words", unprintable},
           Case{"\x1b[2J", "?[2J", unprintable},
           Case{std::string(33, 'n'), std::string(33, 'n'), "it is longer than 32 characters"},
       }) {
    e2e::RunResult byOption = agent({"-L", c.name, "--list"});
    EXPECT_EQ(byOption.exitCode, 2) << c.name;
    const std::string shown = "\"" + c.shown + "\" cannot name an agent: ";
    EXPECT_EQ(byOption.standardError, "talvor-agent: -L " + shown + c.problem + "\n");
    e2e::RunResult byName = agent({"--list"}, {"TALVOR_AGENT_NAME=" + c.name});
    EXPECT_EQ(byName.standardError, "talvor-agent: TALVOR_AGENT_NAME " + shown + c.problem + "\n");
    // A program on a share=yes session says why, and nothing starts.
    e2e::RunResult run = talvor("1 A\r\n", {"TALVOR_AGENT_NAME=" + c.name});
    EXPECT_NE(run.standardError.find("HLLAPERR: session A: TALVOR_AGENT_NAME " + shown + c.problem),
              std::string::npos)
        << run.standardError;
  }
  EXPECT_EQ(agent({"-L", "", "--list"}).standardError,
            "talvor-agent: -L \"\" cannot name an agent: it is empty\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "pipes"),
                          std::filesystem::directory_iterator()),
            0);
}

}  // namespace
