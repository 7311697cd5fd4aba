// lu=A,B,C against the demo host's LU pool with the first names held by other sessions:
// CONNECT_PS gets the first free one, in TN3270E (the host rejects the others) and in classic
// TN3270 (the host closes the connection and the session connects again); QUERY_SESSION_STATUS
// and the trace show the LU bound; a list that runs out answers 9 and names every LU tried.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/ehllapi/session_test.h"
#include "tn3270/session.h"

namespace ehllapi {
namespace {

using namespace std::chrono_literals;
using testing_support::Result;
using testing_support::Transport;

struct Mode {
  const char* name;
  const char* option;  // on the table line
  // How the host refuses LUA (held), LUX (not in its pool) and then the last name.
  const char* refusals;
};

void PrintTo(const Mode& m, std::ostream* os) {
  *os << m.name;
}

class LuList : public testing_support::SessionFixture, public testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    demohost::HostConfig config;
    config.luNames = {"LUA", "LUB", "LUC"};
    useHost(Transport::Tcp, "", config);
  }

  // Another terminal of the host, holding an LU.
  void hold(const std::string& lu) {
    std::string error;
    tn3270::SessionOptions options;
    options.lu = lu;
    std::optional<tn3270::Target> target =
        tn3270::parseTarget("tn3270://" + tcpHost->address, &error);
    ASSERT_TRUE(target) << error;
    std::unique_ptr<tn3270::Session> s = tn3270::Session::open(*target, options, &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->waitUntilUnlocked(30s), tn3270::WaitResult::Satisfied);
    ASSERT_EQ(s->snapshot().oia.luName, lu);
    holders_.push_back(std::move(s));
  }

  void useList(const std::string& lus) {
    trace_ = scratchFile("trace.txt", "");
    useTable("A DEMO tn3270://" + tcpHost->address + " lu=" + lus + " trace=" + trace_ + " " +
             GetParam().option + "\n");
  }

  std::string trace() const {
    std::ifstream in(trace_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::unique_ptr<tn3270::Session>> holders_;
  std::string trace_;
};

TEST_P(LuList, TheFirstFreeNameIsBound) {
  hold("LUA");
  hold("LUB");
  useList("LUA,LUB,LUC");
  connect();
  Result r = c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(26, '*'), 26);
  ASSERT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(18, 8), "LUC     ");
  r = c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(26, '*'), 18);
  EXPECT_EQ(c.text(18, 8), "********") << "an 18-byte call gets the standard bytes only";
  std::string t = trace();
  EXPECT_NE(t.find(std::string(GetParam().name) + " mode, "), std::string::npos) << t;
  EXPECT_NE(t.find(" LU LUC\n"), std::string::npos) << t;
  EXPECT_NE(t.find("LUB"), std::string::npos) << "each name asked for shows\n" << t;
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "DEMO@TDEMO@E").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "READY").rc, HLLAPI_RC_OK) << screen();
}

TEST_P(LuList, AListThatRunsOutNamesEveryLuTried) {
  hold("LUA");
  hold("LUB");
  useList("LUA,LUX,LUB");
  testing::internal::CaptureStderr();
  EXPECT_EQ(c.call(HLLAPI_CONNECT_PS, "A").rc, HLLAPI_RC_SYSTEM_ERROR);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("HLLAPERR: session A: "), std::string::npos) << err;
  EXPECT_NE(
      err.find(std::string("none of the LUs LUA,LUX,LUB was given: ") + GetParam().refusals + "\n"),
      std::string::npos)
      << err;
  EXPECT_EQ(c.call(HLLAPI_COPY_PS, " ").rc, HLLAPI_RC_NOT_CONNECTED);
  Result r = c.call(HLLAPI_QUERY_SESSION_STATUS, "A" + std::string(25, '*'), 26);
  ASSERT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(18, 8), "        ") << "no LU for a session that is not open";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LuList,
    testing::Values(Mode{"TN3270E", "",
                         "LUA: DEVICE-IN-USE; LUX: INV-NAME; LUB: DEVICE-IN-USE, then closed the "
                         "connection"},
                    Mode{"TN3270", "tn3270e=no",
                         "LUA: closed the connection; LUX: closed the connection; LUB: closed the "
                         "connection"}),
    [](const testing::TestParamInfo<Mode>& mode) { return std::string(mode.param.name); });

}  // namespace
}  // namespace ehllapi
