// talvor with the EHLLAPI layer: command files that log on to the built-in demo host, and
// -S listing the session table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/private_agent.h"
#include "tests/support/program_run.h"

namespace {

class TalvorSessions : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/talvor-ehllapi-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // talvor on a command file, with a home of its own (so no table unless one is named).
  e2e::RunResult talvor(const std::string& commands, std::vector<std::string> env = {}) {
    std::filesystem::create_directories(dir_ / "home");
    env.push_back("HOME=" + (dir_ / "home").string());
    env.push_back("XDG_CONFIG_HOME=");
    env = testsupport::privateAgentEnvironment((dir_ / "pipes").string(), std::move(env));
    e2e::RunOptions options;
    options.program = TALVOR_PROGRAM;
    options.args = {write("commands.tal", commands)};
    options.environment = env;
    options.workingDirectory = dir_.string();
    return e2e::runProgram(options);
  }

  std::filesystem::path dir_;
};

TEST_F(TalvorSessions, CommandFileLogsOnToTheBuiltInDemoHostAndListsTheScreen) {
  e2e::RunResult r = talvor(
      "-A\r\n"
      "1 A\r\n"
      "3 DEMO@TDEMO@E\r\n"
      "6 READY\r\n"
      "5\r\n"
      "3 LISTCAT@E\r\n"
      "5\r\n");
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  EXPECT_EQ(r.standardError, "");
  const std::string& out = r.standardOutput;
  EXPECT_NE(out.find("AUTOWSON: AutoWait is now ON.\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("EHLLAPI returned length data: 82\r\n"), std::string::npos) << out;
  std::size_t screen = out.find(" DEMO005I DEMO logged on at ");
  ASSERT_NE(screen, std::string::npos) << out;
  EXPECT_EQ(out.substr(screen + 80, 6), " READY") << "the second row of the 1920-byte screen";
  std::size_t listing = out.find("IN CATALOG: CATALOG.DEMO.USERCAT", screen);
  EXPECT_NE(listing, std::string::npos) << out;
  EXPECT_EQ(out.find("AWAITERR"), std::string::npos) << out;
}

// Each failed line is explained on standard error; standard output holds the replies as
// before, the same bytes as with QUIET in force, which silences the explanations.
TEST_F(TalvorSessions, FailedLinesAreExplainedOnStandardErrorUnlessQuiet) {
  const std::string lines =
      "3 x\r\n"
      "1 A\r\n"
      "6 NOWHERE\r\n"
      "13 x 10\r\n"
      "6 DEMONSTRATION\r\n";
  const std::string replies =
      "EHLLAPI return code is 1, for command: 3 x\r\n"
      "EHLLAPI return code is 24, for command: 6 NOWHERE\r\n"
      "EHLLAPI returned length data: 0\r\n"
      "EHLLAPI return code is 2, for command: 13 x 10\r\n"
      "EHLLAPI returned length data: 9\r\n";
  e2e::RunResult told = talvor(lines);
  EXPECT_EQ(told.exitCode, 0);
  EXPECT_EQ(told.standardOutput, replies);
  EXPECT_EQ(told.standardError,
            "HLLAPERR: SENDKEY 1: not connected to a session: CONNECT_PS (1) first\n"
            "HLLAPERR: SEARCH_PS 24: the string is not in the presentation space\n"
            "HLLAPERR: COPY_OIA 2: the length word is below 103\n");
  e2e::RunResult quiet = talvor("9 QUIET\r\n" + lines);
  EXPECT_EQ(quiet.standardOutput, replies);
  EXPECT_EQ(quiet.standardError, "");
}

// What scripts/demo runs: the example command file with the example session table.
TEST_F(TalvorSessions, TheExampleLogsOnAndShowsTheReadyScreen) {
  std::filesystem::create_directories(dir_ / "home");
  e2e::RunOptions options;
  options.program = TALVOR_PROGRAM;
  options.args = {std::string(EXAMPLES_DIR) + "/logon.tal"};
  options.environment = {"TALVOR_SESSIONS=" + std::string(EXAMPLES_DIR) + "/sessions.conf",
                         "HOME=" + (dir_ / "home").string()};
  e2e::RunResult r = e2e::runProgram(options);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardError, "");
  const std::string& out = r.standardOutput;
  std::size_t screen = out.find(" DEMO005I DEMO logged on at ");
  ASSERT_NE(screen, std::string::npos) << out;
  EXPECT_EQ(out.substr(screen + 80, 6), " READY");
  std::size_t end = out.find("\r\n", screen);
  EXPECT_EQ(end - screen, 1920u) << "one whole 24x80 screen";
  EXPECT_NE(out.find("IN CATALOG: CATALOG.DEMO.USERCAT", end), std::string::npos) << out;
}

TEST_F(TalvorSessions, StatusListsTheSessionTable) {
  std::string table = write("sessions.conf",
                            "# short long where options\n"
                            "A TSO demo:\n"
                            "B CICS4 tn3270://127.0.0.1:1 model=3279-4-E\n"
                            "C LONGNAME tn3270s://mvs.example.com model=3278-5\n");
  e2e::RunResult r = talvor("-S\r\n", {"TALVOR_SESSIONS=" + table});
  EXPECT_EQ(r.exitCode, 0);
  const std::string expected =
      "Available Host Sessions:\r\n"
      " Short ID Name  Long ID Name  Pres. Space Size\r\n"
      "       A          TSO             1920\r\n"
      "       B          CICS4           3440\r\n"
      "       C          LONGNAME        3564\r\n";
  ASSERT_GE(r.standardOutput.size(), expected.size());
  EXPECT_EQ(r.standardOutput.substr(r.standardOutput.size() - expected.size()), expected)
      << r.standardOutput;
}

TEST_F(TalvorSessions, StatusWithoutATableListsTheBuiltInDemoHost) {
  e2e::RunResult r = talvor("-S\r\n");
  EXPECT_NE(r.standardOutput.find("       A          DEMO            1920\r\n"), std::string::npos)
      << r.standardOutput;
}

TEST_F(TalvorSessions, AnEmptyTableHasNoHostSessions) {
  std::string table = write("sessions.conf", "# nothing configured\n");
  e2e::RunResult r = talvor("-S\r\n", {"TALVOR_SESSIONS=" + table});
  EXPECT_NE(r.standardOutput.find("No host sessions are currently available.\r\n"),
            std::string::npos)
      << r.standardOutput;
  EXPECT_EQ(r.standardError, "");
}

TEST_F(TalvorSessions, AMalformedTableIsReportedWithFileAndLine) {
  std::string table = write("sessions.conf", "A TSO demo:\nB TOOLONGNAME demo:\n");
  e2e::RunResult r = talvor("-S\r\n1 A\r\n", {"TALVOR_SESSIONS=" + table});
  EXPECT_NE(r.standardOutput.find("No host sessions are currently available.\r\n"),
            std::string::npos)
      << r.standardOutput;
  EXPECT_NE(r.standardOutput.find("EHLLAPI return code is 9, for command: 1 A\r\n"),
            std::string::npos)
      << r.standardOutput;
  // -S read the table and reported it; CONNECT_PS is told why it failed.
  EXPECT_EQ(
      r.standardError,
      "HLLAPERR: " + table +
          ":2: long name \"TOOLONGNAME\" is longer than 8 characters\n"
          "HLLAPERR: CONNECT_PS 9: the session table has errors, reported when it was read\n");
}

// The trace as a site keeps it: created private, every record stamped with the time of day,
// and switched off and on again by TROFF and TRON; without a file of its own TRON traces to
// talvor-A.trc in the current directory.
TEST_F(TalvorSessions, TronAndTroffSwitchTheTrace) {
  write("sessions.conf", "A TRACED demo: trace=traced.trc\nB PLAIN demo:\n");
  e2e::RunResult r = talvor(
      "-A\r\n1 A\r\n3 DEMO@TDEMO@E\r\n9 TROFF\r\n3 \"ECHO NOT TRACED@E\"\r\n"
      "9 TRON\r\n3 \"ECHO TRACED AGAIN@E\"\r\n1 B\r\n3 DEMO@TDEMO@E\r\n9 TROFF\r\n"
      "3 \"ECHO NOT IN B@E\"\r\n",
      {"TALVOR_SESSIONS=" + (dir_ / "sessions.conf").string()});
  EXPECT_EQ(r.standardError, "");
  // What went to the host while the trace was on, and only that, is in it.
  std::string traced = read("traced.trc"), sent;
  std::istringstream lines(traced);
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(std::regex_search(line, std::regex(R"(^\d\d:\d\d:\d\d\.\d{3} [<>.] )"))) << line;
    if (line[13] == '>') sent += line + "\n";
  }
  EXPECT_NE(sent.find("TRACED AGAIN"), std::string::npos) << traced;
  EXPECT_EQ(sent.find("NOT TRACED"), std::string::npos) << traced;
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "traced.trc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // B has no trace file: the TRON still in force traces its logon to talvor-B.trc.
  std::string fallback = read("talvor-B.trc");
  EXPECT_NE(fallback.find("DEMO005I"), std::string::npos) << fallback;
  ASSERT_NE(fallback.find("trace switched off"), std::string::npos) << fallback;
  EXPECT_EQ(fallback.find("> ", fallback.find("trace switched off")), std::string::npos)
      << fallback;
}

// Text in each host code page's local set goes to the host and comes back unchanged: typed
// with SENDKEY, echoed by the host, copied with COPY_PS. The euro pages carry the euro sign at
// the local byte of the character the page gave up for it.
struct NationalText {
  const char* codePage;
  const char* text;  // in the page's local set (ISO-8859-2, -7, -5, -9, -8)
};

class TalvorCodePages : public TalvorSessions, public testing::WithParamInterface<NationalText> {};

TEST_P(TalvorCodePages, NationalTextRoundTripsThroughTheHost) {
  write("sessions.conf", std::string("A NATIONAL demo: codepage=") + GetParam().codePage + "\n");
  std::string text = GetParam().text;
  e2e::RunResult r = talvor("-A\r\n1 A\r\n3 DEMO@TDEMO@E\r\n3 \"ECHO " + text + "@E\"\r\n5\r\n",
                            {"TALVOR_SESSIONS=" + (dir_ / "sessions.conf").string()});
  EXPECT_EQ(r.standardError, "");
  const std::string& out = r.standardOutput;
  std::size_t command = out.find(" ECHO " + text);
  ASSERT_NE(command, std::string::npos) << out;
  EXPECT_EQ(out.substr(command + 80, text.size() + 1), " " + text) << "the host's answer";
}

INSTANTIATE_TEST_SUITE_P(
    HostPages, TalvorCodePages,
    testing::Values(NationalText{"870", "\xa3\xf3\x64\xbc \xbf\xf3\xb3\xe6"},  // Lodz zolc
                    NationalText{"1153", "Z\xb3 5 \xa4"},                      // euro at A4
                    NationalText{"875", "\xc1\xc2\xc3 \xe1\xe2\xe3"},          // Greek letters
                    NationalText{"4971", "\xd9 5 \xa4"},
                    NationalText{"880", "\xb4\xbe\xb1\xc0\xbe"},  // Cyrillic capitals
                    NationalText{"1025", "\xb4\xde\xd1\xe0\xde"},
                    NationalText{"1154", "\xb4 5 \xfd"},  // euro where 8859-5 has the section sign
                    NationalText{"1026", "\xde\xdd\xf0 \xfd\xfe"},  // Turkish dotted and dotless i
                    NationalText{"1155", "\xde 5 \xa4"},
                    NationalText{"424", "\xf9\xec\xe5\xed"},  // Hebrew letters
                    NationalText{"12712", "\xf9 5 \xc8"},     // euro where 8859-8 has no letter
                    NationalText{"1047", "[1047] {}"}));

// On a double-byte page the PS holds each double-byte character as the two bytes of the
// page's PC encoding on its two positions and SO and SI as blanks; SENDKEY types the same bytes
// as double-byte characters. The built-in host writes in the session's page.
struct DoubleByteText {
  const char* codePage;
  const char* text;      // in the page's PC encoding
  const char* shown;     // COPY_PS's bytes for it on the host's answer row
  const char* greeting;  // a part of the logon panel's greeting, in the PC encoding
};

class TalvorDoubleBytePages : public TalvorSessions,
                              public testing::WithParamInterface<DoubleByteText> {};

TEST_P(TalvorDoubleBytePages, TextRoundTripsThroughTheHost) {
  write("sessions.conf", std::string("A ASIA demo: codepage=") + GetParam().codePage + "\n");
  std::string text = GetParam().text;
  e2e::RunResult r =
      talvor("-A\r\n1 A\r\n5\r\n3 DEMO@TDEMO@E\r\n3 \"ECHO " + text + "@E\"\r\n5\r\n",
             {"TALVOR_SESSIONS=" + (dir_ / "sessions.conf").string()});
  EXPECT_EQ(r.standardError, "");
  const std::string& out = r.standardOutput;
  EXPECT_NE(out.find(GetParam().greeting), std::string::npos) << out;
  std::size_t command = out.find(" ECHO ");
  ASSERT_NE(command, std::string::npos) << out;
  std::string shown = GetParam().shown;
  EXPECT_EQ(out.substr(command + 80, shown.size()), shown) << "the host's answer";
}

INSTANTIATE_TEST_SUITE_P(
    HostPages, TalvorDoubleBytePages,
    testing::Values(
        // 日本 A: SO, two kanji, SI, a blank, A
        DoubleByteText{"930", "\x93\xfa\x96\x7b A", "  \x93\xfa\x96\x7b  A",
                       "\x83\x66\x83\x82"},  // デモ
        DoubleByteText{"939", "\x93\xfa\x96\x7b a", "  \x93\xfa\x96\x7b  a", "\x83\x66\x83\x82"},
        // 中文 A in GB18030, the greeting's 欢迎
        DoubleByteText{"935", "\xd6\xd0\xce\xc4 A", "  \xd6\xd0\xce\xc4  A", "\xbb\xb6\xd3\xad"},
        DoubleByteText{"1388", "\xd6\xd0\xce\xc4 A", "  \xd6\xd0\xce\xc4  A", "\xbb\xb6\xd3\xad"},
        // 中文 A in Big5, the greeting's 歡迎
        DoubleByteText{"937", "\xa4\xa4\xa4\xe5 A", "  \xa4\xa4\xa4\xe5  A", "\xc5\x77\xaa\xef"},
        // 한국 A in CP949, the greeting's 데모
        DoubleByteText{"933", "\xc7\xd1\xb1\xb9 A", "  \xc7\xd1\xb1\xb9  A", "\xb5\xa5\xb8\xf0"}),
    [](const testing::TestParamInfo<DoubleByteText>& i) {
      return std::string("cp") + i.param.codePage;
    });

}  // namespace

namespace {

// A command file plays a macro of the user's by name: the macro's lines run on talvor's own
// session, and a failing line of it gives START_PLAYING_MACRO's return code.
TEST_F(TalvorSessions, StartPlayingMacroRunsACommandFileOfTheUsers) {
  std::filesystem::create_directories(dir_ / "home/.config/talvor/macros");
  write("home/.config/talvor/macros/LOGON", "3 \"DEMO@TDEMO@E\"\r\n4\r\n");
  write("home/.config/talvor/macros/CHECK", "6 \"NO SUCH TEXT\"\r\n");
  e2e::RunResult r = talvor(
      "1 A\r\n"
      "110 \"  LOGON\"\r\n"
      "6 READY\r\n"
      "start_playing_macro \"  CHECK\"\r\n");
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  const std::string& out = r.standardOutput;
  EXPECT_EQ(out.find("for command: 110"), std::string::npos) << out;
  EXPECT_EQ(out.find("for command: 6 READY"), std::string::npos) << out;
  EXPECT_NE(out.find("EHLLAPI return code is 24, for command: start_playing_macro"),
            std::string::npos)
      << out;
  EXPECT_NE(r.standardError.find("HLLAPERR: macro CHECK line 1: SEARCH_PS 24: "), std::string::npos)
      << r.standardError;
}

}  // namespace
