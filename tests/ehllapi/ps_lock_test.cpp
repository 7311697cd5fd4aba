// LOCK_PS_API (60): its arguments and its own record on a session of the program; on a
// session the agent shares, two programs contend for it: the other one (talvor on a command
// file) is refused with 43, its input answers busy, and it gets the lock once this one
// unlocks; the lock ends with the program that held it.
#include <gtest/gtest.h>

#include <string>

#include "tests/ehllapi/session_test.h"
#include "tests/support/program_run.h"

namespace ehllapi {
namespace {

using testing_support::SessionFixture;
using testing_support::Transport;

struct LockStep {
  std::uint16_t function;
  const char* data;
  std::uint16_t rc;
};

void expectSteps(testing_support::Caller& c, std::initializer_list<LockStep> steps) {
  for (const LockStep& s : steps) {
    EXPECT_EQ(c.call(s.function, s.data).rc, s.rc) << s.function << " " << s.data;
  }
}

class PsLock : public SessionFixture, public testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override { useHost(GetParam()); }
};

TEST_P(PsLock, LocksUnlocksAndEndsWithTheConnection) {
  expectSteps(c, {{HLLAPI_LOCK_PS_API, "ALR", HLLAPI_RC_NOT_CONNECTED}});  // not open
  connect();
  expectSteps(c, {{HLLAPI_LOCK_PS_API, "AXR", HLLAPI_RC_BAD_PARAMETER},
                  {HLLAPI_LOCK_PS_API, "ALX", HLLAPI_RC_BAD_PARAMETER},
                  {HLLAPI_LOCK_PS_API, "AL", HLLAPI_RC_BAD_PARAMETER},
                  {HLLAPI_LOCK_PS_API, "ZLR", HLLAPI_RC_NOT_CONNECTED},
                  {HLLAPI_LOCK_PS_API, "AUR", HLLAPI_RC_API_LOCKED},  // none to unlock
                  {HLLAPI_LOCK_PS_API, "ALR", HLLAPI_RC_OK},
                  {HLLAPI_LOCK_PS_API, " LQ", HLLAPI_RC_OK},  // held already
                  {HLLAPI_SENDKEY, "DEMO", HLLAPI_RC_OK},     // the holder's own input
                  {HLLAPI_LOCK_PS_API, "AU ", HLLAPI_RC_OK},
                  {HLLAPI_LOCK_PS_API, "AU ", HLLAPI_RC_API_LOCKED},
                  {HLLAPI_LOCK_PS_API, "ALQ", HLLAPI_RC_OK},
                  {HLLAPI_DISCONNECT_PS, " ", HLLAPI_RC_OK}});
  connect();
  expectSteps(c, {{HLLAPI_LOCK_PS_API, "AU ", HLLAPI_RC_API_LOCKED}});
}

INSTANTIATE_TEST_SUITE_P(Hosts, PsLock, testing::Values(Transport::InMemory, Transport::Shared),
                         testing_support::transportName);

// talvor on the shared session as the other program.
class PsLockContention : public SessionFixture {
 protected:
  void SetUp() override { useHost(Transport::Shared); }
  e2e::RunResult otherProgram(const std::string& commands) {
    e2e::RunOptions options;
    options.program = TALVOR_PROGRAM;
    options.args = {scratchFile("other.tal", commands)};
    return e2e::runProgram(options);
  }
};

TEST_F(PsLockContention, TheOtherProgramIsRefusedUntilTheUnlock) {
  // Both write, and let the other write.
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "WRITE_WRITE").rc, HLLAPI_RC_OK);
  connect();
  ASSERT_EQ(c.call(HLLAPI_LOCK_PS_API, "ALR").rc, HLLAPI_RC_OK);
  e2e::RunResult refused = otherProgram("9 WRITE_WRITE\r\n1 A\r\n60 \"ALR\"\r\n3 \"X\"\r\n");
  EXPECT_NE(refused.standardOutput.find("EHLLAPI return code is 43, for command: 60 \"ALR\""),
            std::string::npos)
      << refused.standardOutput << refused.standardError;
  EXPECT_NE(refused.standardOutput.find("EHLLAPI return code is 4, for command: 3 \"X\""),
            std::string::npos)
      << refused.standardOutput << refused.standardError;
  EXPECT_EQ(c.call(HLLAPI_SENDKEY, "DEMO").rc, HLLAPI_RC_OK) << "the holder's input goes on";
  ASSERT_EQ(c.call(HLLAPI_LOCK_PS_API, "AU ").rc, HLLAPI_RC_OK);
  e2e::RunResult queued = otherProgram("9 WRITE_WRITE\r\n1 A\r\n60 \"ALQ\"\r\n3 \"X\"\r\n");
  EXPECT_EQ(queued.standardOutput.find("EHLLAPI return code is"), std::string::npos)
      << queued.standardOutput << queued.standardError;
  // Its lock ended with it.
  EXPECT_EQ(c.call(HLLAPI_LOCK_PS_API, "ALR").rc, HLLAPI_RC_OK);
}

}  // namespace
}  // namespace ehllapi
