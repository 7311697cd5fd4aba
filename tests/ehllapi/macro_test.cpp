// START_PLAYING_MACRO (110) on a live session, in the program and shared through the agent: a
// macro file under the user's configuration logs on; the name must stay inside the macro
// folders; a macro's failing lines are reported and its first failure is the answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/ehllapi/session_test.h"

namespace ehllapi {
namespace {

namespace fs = std::filesystem;
using testing_support::SessionFixture;
using testing_support::Transport;

struct MacroCase {
  const char* name;
  const char* macro;  // the file's text; nullptr: no file of that name
  std::uint16_t rc;   // START_PLAYING_MACRO's answer
  const char* stderrHas;
  bool readyAfter;  // the host shows READY afterwards
};

void PrintTo(const MacroCase& c, std::ostream* os) {
  *os << c.name;
}

const char* const kLogon = "* log on to the demo host\r\n3 \"DEMO@TDEMO@E\"\r\n4\r\n";

class PlayMacro : public SessionFixture,
                  public testing::WithParamInterface<std::tuple<Transport, MacroCase>> {
 protected:
  void SetUp() override {
    useHost(std::get<0>(GetParam()));
    config_ = fs::path(scratchFile("unused", "")).parent_path() / "config";
    fs::create_directories(config_ / "talvor" / "macros");
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    SessionFixture::TearDown();
  }
  void writeMacro(const std::string& name, const std::string& text) {
    std::ofstream(config_ / "talvor" / "macros" / name, std::ios::binary) << text;
  }
  fs::path config_;
};

TEST_P(PlayMacro, Plays) {
  const MacroCase& m = std::get<1>(GetParam());
  if (m.macro != nullptr) writeMacro(m.name, m.macro);
  writeMacro("NESTED", "110 \"  LOGON\"\r\n");
  connect();
  std::string data = std::string("\0\0", 2) + m.name;
  testing::internal::CaptureStderr();
  const std::uint16_t rc =
      c.call(HLLAPI_START_PLAYING_MACRO, data + std::string(1, '\0'), int(data.size() + 1)).rc;
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, m.rc) << errors;
  EXPECT_NE(errors.find(m.stderrHas), std::string::npos) << errors;
  c.call(HLLAPI_WAIT, " ");
  EXPECT_EQ(c.call(HLLAPI_SEARCH_PS, "READY").rc == HLLAPI_RC_OK, m.readyAfter) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Macros, PlayMacro,
    testing::Combine(
        testing::Values(Transport::InMemory, Transport::Shared),
        testing::Values(
            MacroCase{"LOGON", "* log on\r\n3 \"DEMO@TDEMO@E\"\r\n4\r\nEXIT\r\n3 \"LOGOFF@E\"\r\n",
                      HLLAPI_RC_OK, "", true},
            MacroCase{"unix.tal", "3 \"DEMO@TDEMO@E\"\n4 \n6 \"READY\"\n", HLLAPI_RC_OK, "", true},
            MacroCase{"FAILING", "6 \"NOWHERE\"\r\n3 \"DEMO@TDEMO@E\"\r\n4\r\n",
                      HLLAPI_RC_NOT_FOUND, "macro FAILING line 1: SEARCH_PS 24: ", true},
            MacroCase{"OPTIONS", "-A\r\n3 \"DEMO@TDEMO@E\"\r\n4\r\n", HLLAPI_RC_BAD_PARAMETER,
                      "macro OPTIONS line 1: option commands are talvor's own", true},
            MacroCase{"NESTED", nullptr, HLLAPI_RC_BAD_PARAMETER,
                      "macro NESTED line 1: a macro does not start another", false},
            MacroCase{"MISSING", nullptr, HLLAPI_RC_BAD_PARAMETER, "no macro MISSING in ", false},
            MacroCase{"../macros/LOGON", nullptr, HLLAPI_RC_BAD_PARAMETER, "is no macro name",
                      false},
            MacroCase{"talvor/macros", nullptr, HLLAPI_RC_BAD_PARAMETER, "is no macro name",
                      false})),
    [](const testing::TestParamInfo<std::tuple<Transport, MacroCase>>& param) {
      std::string name = std::get<1>(param.param).name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name + (std::get<0>(param.param) == Transport::Shared ? "_Shared" : "_InMemory");
    });

TEST(PlayMacroWithoutConnection, AnswersOne) {
  testing_support::Caller c;
  EXPECT_EQ(c.call(HLLAPI_RESET_SYSTEM, "").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_START_PLAYING_MACRO, std::string("\0\0LOGON", 7)).rc,
            HLLAPI_RC_NOT_CONNECTED);
}

}  // namespace
}  // namespace ehllapi
