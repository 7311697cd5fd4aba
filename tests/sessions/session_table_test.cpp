#include "sessions/session_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sessions {
namespace {

TEST(SessionTable, ParsesTheDocumentedExample) {
  SessionTable table = parseSessionTable(
      "# short  long   where                            options\r\n"
      "A        TSO    tn3270s://mvs.example.com:992    model=3279-2-E codepage=037 lu=TSO00001\r\n"
      "\r\n"
      "B        DEMO   demo:\r\n",
      "sessions.conf", "/etc/talvor");
  ASSERT_TRUE(table.errors.empty()) << table.errors[0];
  ASSERT_EQ(table.sessions.size(), 2u);
  const SessionEntry& a = table.sessions[0];
  EXPECT_EQ(a.shortName, 'A');
  EXPECT_EQ(a.longName, "TSO");
  EXPECT_FALSE(a.demo);
  EXPECT_TRUE(a.target.tls);
  EXPECT_EQ(a.target.host, "mvs.example.com");
  EXPECT_EQ(a.target.port, 992);
  EXPECT_EQ(a.options.model.terminalType(), "IBM-3279-2-E");
  EXPECT_EQ(a.options.codePage->number, 37);
  EXPECT_EQ(a.options.lu, "TSO00001");
  EXPECT_TRUE(a.options.tls.verify);
  EXPECT_EQ(a.line, 2);
  EXPECT_TRUE(table.sessions[1].demo);
  EXPECT_EQ(table.sessions[1].line, 4);
  EXPECT_EQ(table.find('B'), &table.sessions[1]);
  EXPECT_EQ(table.find('C'), nullptr);
}

TEST(SessionTable, RecordNamesAFileBesideTheTableAndTheRecorder) {
  SessionTable table =
      parseSessionTable("A TSO tn3270://h record=tso.rec\nB X demo:\n", "t.conf", "/home/u/t");
  ASSERT_TRUE(table.errors.empty()) << table.errors[0];
  EXPECT_EQ(table.sessions[0].options.recordFile, "/home/u/t/tso.rec");
  EXPECT_NE(table.sessions[0].options.openRecorder, nullptr);
  EXPECT_TRUE(table.sessions[1].options.recordFile.empty());
  EXPECT_EQ(table.sessions[1].options.openRecorder, nullptr);
}

TEST(SessionTable, OptionsAndAddresses) {
  SessionTable table = parseSessionTable(
      "C CICS tn3270://[::1]:2023 model=3278-4 codepage=1141 verify=no timeout=3\n"
      "D X tn3270://host.example\n"
      "E SECURE tn3270s://10.0.0.1 cafile=ca.pem cert=/abs/c.pem key=k.pem trace=t.log\n"
      "F BIGTRACE demo: trace=/t/big.log tracesize=64\n"
      "G SITE tn3270s://10.0.0.2 cadir=certs keypass=k.pass accept-hostname=mvs.example "
      "tls-min=1.3 proxy=socks5://gw:1080\n"
      "H KEEP tn3270://10.0.0.3 nop=300 tn3270e=no lu=LU01,LU02 dftsize=32767\n"
      "I OLDMVS tn3270://10.0.0.4 dftsize=256\n",
      "t.conf", "/home/u/.config/talvor");
  ASSERT_TRUE(table.errors.empty()) << table.errors[0];
  const SessionEntry& c = table.sessions[0];
  EXPECT_EQ(c.target.host, "::1");
  EXPECT_EQ(c.target.port, 2023);
  EXPECT_EQ(c.options.model.terminalType(), "IBM-3278-4");
  EXPECT_EQ(c.options.codePage->number, 1141);
  EXPECT_FALSE(c.options.tls.verify);
  EXPECT_EQ(c.options.connectTimeout, std::chrono::seconds(3));
  EXPECT_EQ(table.sessions[1].target.port, 23);
  const SessionEntry& e = table.sessions[2];
  EXPECT_EQ(e.target.port, 992);
  EXPECT_EQ(e.options.tls.caFile, "/home/u/.config/talvor/ca.pem");
  EXPECT_EQ(e.options.tls.certFile, "/abs/c.pem");
  EXPECT_EQ(e.options.tls.keyFile, "/home/u/.config/talvor/k.pem");
  EXPECT_EQ(e.options.traceFile, "/home/u/.config/talvor/t.log");
  EXPECT_EQ(e.options.traceMaxBytes, 0u);
  EXPECT_EQ(table.sessions[3].options.traceMaxBytes, 64u << 20);
  const tn3270::TlsOptions& g = table.sessions[4].options.tls;
  EXPECT_EQ(g.caDir, "/home/u/.config/talvor/certs");
  EXPECT_EQ(g.keyPassFile, "/home/u/.config/talvor/k.pass");
  EXPECT_EQ(g.acceptHostname, "mvs.example");
  EXPECT_TRUE(g.tls13Only);
  EXPECT_FALSE(e.options.tls.tls13Only);
  ASSERT_TRUE(table.sessions[4].options.proxy);
  EXPECT_EQ(table.sessions[4].options.proxy->host, "gw");
  EXPECT_EQ(e.options.nopInterval, std::chrono::seconds(0)) << "no NOPs by default";
  EXPECT_TRUE(e.options.tn3270e);
  const tn3270::SessionOptions& h = table.sessions[5].options;
  EXPECT_EQ(h.nopInterval, std::chrono::seconds(300));
  EXPECT_FALSE(h.tn3270e);
  EXPECT_EQ(tn3270::luNames(h.lu), (std::vector<std::string>{"LU01", "LU02"}));
  EXPECT_EQ(e.options.dftBufferSize, 16384) << "the DFT buffer most emulators report";
  EXPECT_EQ(h.dftBufferSize, 32767);
  EXPECT_EQ(table.sessions[6].options.dftBufferSize, 256);
}

TEST(SessionTable, AnEmptyTableNamesNoSession) {
  SessionTable table = parseSessionTable("# nothing here\n\n   \n", "t.conf", "");
  EXPECT_TRUE(table.errors.empty()) << table.errors[0];
  EXPECT_TRUE(table.sessions.empty());
}

struct BadCase {
  const char* text;
  const char* error;
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class MalformedTable : public testing::TestWithParam<BadCase> {};

TEST_P(MalformedTable, IsReportedWithFileAndLine) {
  SessionTable table = parseSessionTable(GetParam().text, "my.conf", "");
  EXPECT_EQ(table.errors, std::vector<std::string>{GetParam().error});
  EXPECT_TRUE(table.sessions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedTable,
    testing::Values(
        BadCase{"A DEMO\n", "my.conf:1: expected SHORT LONG WHERE [OPTIONS]"},
        BadCase{"# c\nAB DEMO demo:\n", "my.conf:2: short name \"AB\" is not a letter A to Z"},
        BadCase{"a DEMO demo:\n", "my.conf:1: short name \"a\" is not a letter A to Z"},
        BadCase{"A DEMO demo:\nA TWICE demo:\n", "my.conf:2: session A is defined twice"},
        BadCase{"A NINECHARS demo:\n",
                "my.conf:1: long name \"NINECHARS\" is longer than 8 characters"},
        BadCase{
            "A X telnet://h:23\n",
            "my.conf:1: \"telnet://h:23\" is not tn3270://HOST:PORT, tn3270s://HOST:PORT or demo:"},
        BadCase{"A X tn3270://h:0\n", "my.conf:1: invalid port in tn3270://h:0"},
        BadCase{"A X tn3270://h:99999\n", "my.conf:1: invalid port in tn3270://h:99999"},
        BadCase{"A X tn3270://:23\n", "my.conf:1: no valid host name in tn3270://:23"},
        BadCase{"A X tn3270://[::1\n", "my.conf:1: unclosed [ in tn3270://[::1"},
        BadCase{"A X demo: model=3270-2\n",
                "my.conf:1: unknown model \"3270-2\" (3278-2 ... 3279-5, optionally -E)"},
        BadCase{"A X demo: model=3279-6\n",
                "my.conf:1: unknown model \"3279-6\" (3278-2 ... 3279-5, optionally -E)"},
        BadCase{"A X demo: codepage=9999\n", "my.conf:1: unknown code page \"9999\""},
        BadCase{"A X demo: colour=red\n", "my.conf:1: unknown option \"colour\""},
        BadCase{"A X demo: verify\n", "my.conf:1: option \"verify\" is not NAME=VALUE"},
        BadCase{"A X demo: verify=maybe\n", "my.conf:1: verify takes yes or no, not \"maybe\""},
        BadCase{"A X demo: timeout=0\n",
                "my.conf:1: timeout takes seconds from 1 to 3600, not \"0\""},
        BadCase{"A X demo: tls-min=1.1\n", "my.conf:1: tls-min takes 1.2 or 1.3, not \"1.1\""},
        BadCase{"A X demo: proxy=ftp://gw\n",
                "my.conf:1: proxy is not http://, socks4a:// or socks5://HOST:PORT"},
        BadCase{"A X demo: tracesize=0\n",
                "my.conf:1: tracesize takes megabytes from 1 to 4096, not \"0\""},
        BadCase{"A X demo: nop=0\n", "my.conf:1: nop takes seconds from 1 to 3600, not \"0\""},
        BadCase{"A X demo: nop=3601\n",
                "my.conf:1: nop takes seconds from 1 to 3600, not \"3601\""},
        BadCase{"A X demo: dftsize=255\n",
                "my.conf:1: dftsize takes bytes from 256 to 32767, not \"255\""},
        BadCase{"A X demo: dftsize=32768\n",
                "my.conf:1: dftsize takes bytes from 256 to 32767, not \"32768\""},
        BadCase{"A X demo: dftsize=70000\n",
                "my.conf:1: dftsize takes bytes from 256 to 32767, not \"70000\""},
        BadCase{"A X demo: dftsize=99999999999\n",
                "my.conf:1: dftsize takes bytes from 256 to 32767, not \"99999999999\""},
        BadCase{"A X demo: dftsize=4k\n",
                "my.conf:1: dftsize takes bytes from 256 to 32767, not \"4k\""},
        BadCase{"A X demo: dftsize=-4096\n",
                "my.conf:1: dftsize takes bytes from 256 to 32767, not \"-4096\""},
        BadCase{"A X demo: tn3270e=off\n", "my.conf:1: tn3270e takes yes or no, not \"off\""},
        BadCase{"A X demo: lu=LU01,,LU02\n",
                "my.conf:1: lu takes LU names separated by commas, not \"LU01,,LU02\""},
        BadCase{"A X demo: lu=LU01,\n",
                "my.conf:1: lu takes LU names separated by commas, not \"LU01,\""},
        BadCase{"A X demo:\r\nB Y demo: lu=\r\n", "my.conf:2: option \"lu=\" is not NAME=VALUE"}));

// A table with several mistakes reports each of them with its line, and still names no session.
TEST(SessionTable, ReportsEveryMistakeWithItsLine) {
  SessionTable table = parseSessionTable(
      "A DEMO demo:\nB\n# fine\nC X demo: colour=red\nA TWICE demo:\nD Y demo:\n", "my.conf", "");
  EXPECT_EQ(table.errors, (std::vector<std::string>{
                              "my.conf:2: expected SHORT LONG WHERE [OPTIONS]",
                              "my.conf:4: unknown option \"colour\"",
                              "my.conf:5: session A is defined twice",
                          }));
  EXPECT_TRUE(table.sessions.empty());
}

TEST(SessionTableLocation, FollowsTheEnvironmentInOrder) {
  auto explicitTable = sessionTableLocation("/x/s.conf", "/cfg", "/home/u");
  ASSERT_TRUE(explicitTable);
  EXPECT_EQ(explicitTable->path, "/x/s.conf");
  EXPECT_TRUE(explicitTable->explicitlyNamed);
  EXPECT_EQ(sessionTableLocation("", "/cfg", "/home/u")->path, "/cfg/talvor/sessions.conf");
  auto home = sessionTableLocation(nullptr, "relative", "/home/u");
  ASSERT_TRUE(home);
  EXPECT_FALSE(home->explicitlyNamed);
  EXPECT_EQ(home->path, "/home/u/.config/talvor/sessions.conf");
}

TEST(SessionTableLocation, NoHomeAndNoSettingsMeansNoTable) {
  EXPECT_FALSE(sessionTableLocation(nullptr, nullptr, nullptr));
}

// Loading reads the environment; each case sets the variables it needs.
class LoadTable : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ehllapi-table-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    unsetenv("TALVOR_SESSIONS");
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::filesystem::path dir_;
};

TEST_F(LoadTable, NoFileAtTheDefaultPlaceGivesTheBuiltInDemoHost) {
  SessionTable table = loadSessionTable();
  EXPECT_TRUE(table.errors.empty()) << table.errors[0];
  ASSERT_EQ(table.sessions.size(), 1u);
  EXPECT_EQ(table.sessions[0].shortName, 'A');
  EXPECT_TRUE(table.sessions[0].demo);
}

TEST_F(LoadTable, ReadsTheXdgTable) {
  write(dir_ / "talvor/sessions.conf", "Q QUEUE demo:\n");
  SessionTable table = loadSessionTable();
  ASSERT_EQ(table.sessions.size(), 1u);
  EXPECT_EQ(table.sessions[0].shortName, 'Q');
}

TEST_F(LoadTable, ExplicitTableMustExist) {
  std::string missing = (dir_ / "missing.conf").string();
  setenv("TALVOR_SESSIONS", missing.c_str(), 1);
  SessionTable table = loadSessionTable();
  EXPECT_TRUE(table.sessions.empty());
  EXPECT_EQ(table.errors,
            std::vector<std::string>{missing +
                                     ": cannot read the session table: No such file or directory"});
}

TEST_F(LoadTable, DirectoryIsReportedNotTakenForATable) {
  setenv("TALVOR_SESSIONS", dir_.c_str(), 1);
  SessionTable table = loadSessionTable();
  EXPECT_EQ(table.errors,
            std::vector<std::string>{dir_.string() +
                                     ": cannot read the session table: it is a directory"});
}

TEST_F(LoadTable, MalformedTableNamesItsFileAndLine) {
  std::filesystem::path path = dir_ / "bad.conf";
  write(path, "A OK demo:\nB\n");
  setenv("TALVOR_SESSIONS", path.c_str(), 1);
  SessionTable table = loadSessionTable();
  EXPECT_EQ(table.errors,
            std::vector<std::string>{path.string() + ":2: expected SHORT LONG WHERE [OPTIONS]"});
}

}  // namespace
}  // namespace sessions
