// A fixture for the functions that work on a host session: a session table naming one demo
// host as session A (the built-in one, one on a loopback TCP port, or that one shared through
// the session agent), the library reset to read it, and helpers that make the calls a script
// makes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/ehllapi/demo_hosts.h"
#include "tests/ehllapi/hllapi_call.h"
#include "tests/support/private_agent.h"
#include "tests/support/program_run.h"

namespace ehllapi::testing_support {

// Shared: the TCP host on a share=yes line, so that the session is the agent's and every call
// goes through its socket and its screen region.
enum class Transport { InMemory, Tcp, Shared };

inline std::string transportName(const testing::TestParamInfo<Transport>& info) {
  switch (info.param) {
    case Transport::InMemory:
      return "InMemory";
    case Transport::Tcp:
      return "Tcp";
    case Transport::Shared:
      return "Shared";
  }
  return "?";
}

// Positions on the demo host's logon panel.
inline constexpr std::uint16_t kUserField = 577;      // row 8 column 17
inline constexpr std::uint16_t kPasswordField = 657;  // row 9 column 17

class SessionFixture : public testing::Test {
 protected:
  void TearDown() override {
    c.call(HLLAPI_RESET_SYSTEM, "");
    unsetenv("TALVOR_SESSIONS");
    if (agentStarted_) stopAgent();
    agentPlace_.reset();
    if (!agentDir_.empty()) std::filesystem::remove_all(agentDir_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Session A on the given host; options are appended to its table line.
  void useHost(Transport transport, const std::string& options = "",
               demohost::HostConfig config = {}) {
    std::string where = "demo:";
    std::string line = options;
    if (transport == Transport::Tcp || transport == Transport::Shared) {
      tcpHost = std::make_unique<TcpDemoHost>(config, fixedClock);
      ASSERT_EQ(tcpHost->error, "");
      where = "tn3270://" + tcpHost->address;
    }
    if (transport == Transport::Shared) {
      useAgent();
      line += " share=yes";
    }
    useTable("A DEMO " + where + " " + line + "\n");
  }

  void useTable(const std::string& text) {
    if (agentDir_.empty()) placeAgent();
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name) ch = ch == '/' ? '_' : ch;
    dir_ = std::filesystem::temp_directory_path() /
           ("ehllapi-session-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir_);
    std::filesystem::path path = dir_ / "sessions.conf";
    std::ofstream(path, std::ios::binary) << text;
    setenv("TALVOR_SESSIONS", path.c_str(), 1);
    ASSERT_EQ(c.call(HLLAPI_RESET_SYSTEM, "").rc, HLLAPI_RC_OK);
  }

  // A file in the test's own directory (after useHost or useTable).
  std::string scratchFile(const std::string& name, const std::string& text) {
    std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // CONNECT_PS and WAIT: the logon panel, ready for input.
  void connect() {
    ASSERT_EQ(c.call(HLLAPI_CONNECT_PS, "A").rc, HLLAPI_RC_OK);
    ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  }

  void logOn() {
    connect();
    ASSERT_EQ(c.call(HLLAPI_SENDKEY, "DEMO@TDEMO@E").rc, HLLAPI_RC_OK);
    ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
    ASSERT_EQ(c.call(HLLAPI_SEARCH_PS, "READY").rc, HLLAPI_RC_OK) << screen();
  }

  // The whole PS as COPY_PS gives it.
  std::string screen() {
    Result r = c.call(HLLAPI_COPY_PS, " ");
    if (r.rc != 0 && r.rc != 4 && r.rc != 5) return "";
    return std::string(c.area, std::strlen(c.area));
  }

  // Runs a command at the READY prompt.
  void command(const std::string& text) {
    ASSERT_EQ(c.call(HLLAPI_SENDKEY, text + "@E").rc, HLLAPI_RC_OK);
    ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  }

  Caller c;
  std::unique_ptr<TcpDemoHost> tcpHost;

 private:
  // A private pipe directory for every transport, so that no session meets an agent of the
  // user's; a shared one starts the test's own agent there, which also keeps its log there.
  void placeAgent() {
    char tmpl[] = "/tmp/talvor-tst-XXXXXX";  // short: the agent's socket is named in it
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    agentDir_ = tmpl;
    agentPlace_ = std::make_unique<testsupport::PrivateAgentPlace>(agentDir_.string());
  }
  void useAgent() {
    setenv("TALVOR_AGENT", AGENT_PROGRAM, 1);
    unsetenv("TALVOR_SHARE");
    agentStarted_ = true;
  }

  // Fails the test when no agent ran: the session was not shared after all.
  void stopAgent() {
    e2e::RunOptions options;
    options.program = AGENT_PROGRAM;
    options.args = {"--stop"};
    e2e::RunResult stopped = e2e::runProgram(options);
    EXPECT_EQ(stopped.exitCode, 0) << "no agent held the session: " << stopped.standardError;
    unsetenv("TALVOR_AGENT");
  }

  std::filesystem::path dir_;
  std::filesystem::path agentDir_;
  std::unique_ptr<testsupport::PrivateAgentPlace> agentPlace_;
  bool agentStarted_ = false;
};

class SessionTest : public SessionFixture, public testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override { useHost(GetParam()); }
};

}  // namespace ehllapi::testing_support
