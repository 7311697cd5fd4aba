// Calls through hllapiExplained, as talvor makes a script's own calls: a failed call writes
// one HLLAPERR line with its meaning, none when it succeeded, only its own line when the call
// wrote one, and none under QUIET. hllapiBounded explains nothing.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/ehllapi/session_test.h"

namespace ehllapi {
namespace {

using testing_support::SessionFixture;
using testing_support::Transport;

class ExplainedCalls : public SessionFixture {
 protected:
  // What the explained call wrote on standard error.
  std::string explained(std::uint16_t function, std::string_view data, int length = -1,
                        std::uint16_t position = 0) {
    testing::internal::CaptureStderr();
    c.explained(function, data, length, position);
    return testing::internal::GetCapturedStderr();
  }
};

struct Situation {
  const char* name;
  std::function<void(testing_support::Caller&)> before;
  std::uint16_t function;
  std::string data;
  int length;
  std::uint16_t position;
  std::string line;  // the whole of standard error
};

const auto kNothing = [](testing_support::Caller&) {};
const auto kConnected = [](testing_support::Caller& caller) {
  ASSERT_EQ(caller.call(HLLAPI_CONNECT_PS, "A").rc, HLLAPI_RC_OK);
  ASSERT_EQ(caller.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
};

TEST_F(ExplainedCalls, EachFailureGetsTheMeaningOfItsCode) {
  const Situation situations[] = {
      {"not connected", kNothing, HLLAPI_SENDKEY, "x", -1, 0,
       "HLLAPERR: SENDKEY 1: not connected to a session: CONNECT_PS (1) first\n"},
      {"no letter", kNothing, HLLAPI_CONNECT_PS, "?", -1, 0,
       "HLLAPERR: CONNECT_PS 1: no session of the session table has that short name\n"},
      {"a letter the table does not name: the library's own line alone", kNothing,
       HLLAPI_CONNECT_PS, "Q", -1, 0,
       "HLLAPERR: session Q is not in the session table, which names A\n"},
      {"a session status for no session", kNothing, HLLAPI_QUERY_SESSION_STATUS, "Q", 18, 0,
       "HLLAPERR: QUERY_SESSION_STATUS 1: no such session: the data string names none of the "
       "session table (a blank names the connected one)\n"},
      {"not on the screen", kConnected, HLLAPI_SEARCH_PS, "NOWHERE", -1, 0,
       "HLLAPERR: SEARCH_PS 24: the string is not in the presentation space\n"},
      {"an OIA length too short", kConnected, HLLAPI_COPY_OIA, "", 10, 0,
       "HLLAPERR: COPY_OIA 2: the length word is below 103\n"},
      {"an unknown session option", kNothing, HLLAPI_SET_SESSION_PARMS, "STRLEN,BOGUS", -1, 0,
       "HLLAPERR: SET_SESSION_PARMS 2: an option is not known: the length word now counts the "
       "bytes before it\n"},
      {"no host notification started", kConnected, HLLAPI_QUERY_HOST_UPDATE, "A", -1, 0,
       "HLLAPERR: QUERY_HOST_UPDATE 8: START_HOST_NOTIFY (23) was not given for this session\n"},
      {"a position off the screen", kConnected, HLLAPI_SET_CURSOR, "", 0, 5000,
       "HLLAPERR: SET_CURSOR 7: the position is outside the presentation space\n"},
      {"typing into a protected field",
       [](testing_support::Caller& caller) {
         kConnected(caller);
         ASSERT_EQ(caller.call(HLLAPI_SET_CURSOR, "", 0, 1).rc, HLLAPI_RC_OK);
       },
       HLLAPI_SENDKEY, "x", -1, 0,
       "HLLAPERR: SENDKEY 5: the keys were refused: input is inhibited (X PROT) (an operator "
       "error, or a protected field): Reset (@R), or AUTORESET, clears it\n"},
      {"an unsupported function", kNothing, HLLAPI_STORAGE_MGR, " ", -1, 0,
       "HLLAPERR: STORAGE_MGR 10: STORAGE_MGR is not supported: no shared storage is needed\n"},
      {"a status, not a return code", kNothing, HLLAPI_CONVERT_POS_ROW_COL, "AX", -1, 1, ""},
      {"success", kConnected, HLLAPI_SEARCH_PS, "DEMONSTRATION", -1, 0, ""},
  };
  for (const Situation& s : situations) {
    SCOPED_TRACE(s.name);
    useHost(Transport::InMemory);
    s.before(c);
    EXPECT_EQ(explained(s.function, s.data, s.length, s.position), s.line);
  }
}

// The keyboard's lock marker tells why a code 4 came: the host has not answered yet.
class ExplainedOnASlowHost : public ExplainedCalls {
 protected:
  void SetUp() override {
    demohost::HostConfig slow;
    slow.delayMs = 2000;
    useHost(Transport::Tcp, "", slow);
  }
};

TEST_F(ExplainedOnASlowHost, ABusyKeyboardNamesItsMarker) {
  logOn();
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NORESET").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "TIME@E").rc, HLLAPI_RC_OK);
  EXPECT_EQ(explained(HLLAPI_SENDKEY, "x"),
            "HLLAPERR: SENDKEY 4: not every key was sent: the keyboard is locked (X CLOCK): WAIT "
            "(4) waits for it\n");
  EXPECT_EQ(explained(HLLAPI_COPY_PS, " "),
            "HLLAPERR: COPY_PS 4: the keyboard is locked (X CLOCK): the host has not finished; "
            "WAIT (4) waits for it\n");
}

// A lost host connection is said once by the call that finds it; the calls after it are
// told that it ended.
TEST_F(ExplainedCalls, ALostHostIsToldOnceThenExplained) {
  useHost(Transport::InMemory);
  connect();
  ASSERT_EQ(c.call(HLLAPI_SENDKEY, "@3").rc, HLLAPI_RC_OK);  // PF3 ends the session
  testing::internal::CaptureStderr();
  while (c.explained(HLLAPI_WAIT, " ").rc != HLLAPI_RC_NOT_CONNECTED) {
  }
  const std::string found = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(found.starts_with("HLLAPERR: session A: the host connection ended: ")) << found;
  EXPECT_EQ(found.find("HLLAPERR:", 1), std::string::npos) << found;
  EXPECT_EQ(explained(HLLAPI_SENDKEY, "x"),
            "HLLAPERR: SENDKEY 1: the host connection of session A has ended: CONNECT_PS (1) "
            "opens it again\n");
}

TEST_F(ExplainedCalls, QuietSilencesTheExplanationsAndBoundedCallsMakeNone) {
  useHost(Transport::InMemory);
  EXPECT_EQ(explained(HLLAPI_SET_SESSION_PARMS, "QUIET,BOGUS"), "");
  EXPECT_EQ(explained(HLLAPI_SENDKEY, "x"), "");
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "NOQUIET").rc, HLLAPI_RC_OK);
  testing::internal::CaptureStderr();
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "x").rc, HLLAPI_RC_NOT_CONNECTED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(explained(HLLAPI_SENDKEY, "x"), "");
  // RESET_SYSTEM puts NOQUIET back.
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "QUIET").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_RESET_SYSTEM, " ").rc, HLLAPI_RC_OK);
  EXPECT_NE(explained(HLLAPI_SENDKEY, "x"), "");
}

}  // namespace
}  // namespace ehllapi
