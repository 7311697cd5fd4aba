// START_COMM_NOTIFY (80), QUERY_COMM_EVENT (81), STOP_COMM_NOTIFY (82): the program learns
// that the session's host connection came up (CONNECT_PS opens it) and went down (the demo
// host closes it), in the program and on a session the agent shares.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/ehllapi/session_test.h"

namespace ehllapi {
namespace {

using testing_support::SessionTest;
using testing_support::Transport;

class CommNotify : public SessionTest {
 protected:
  // QUERY_COMM_EVENT until it reports something, for up to a minute.
  std::uint16_t nextEvent() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::uint16_t rc = HLLAPI_RC_OK;
    while ((rc = c.call(HLLAPI_QUERY_COMM_EVENT, "A").rc) == HLLAPI_RC_OK &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return rc;
  }
};

TEST_P(CommNotify, TheConnectionComesUpAndTheHostClosesIt) {
  struct Step {
    std::uint16_t function;
    std::string data;
    std::uint16_t rc;
  };
  // Nothing started yet, and options that are not C.
  for (const Step& s :
       {Step{HLLAPI_QUERY_COMM_EVENT, "A", HLLAPI_RC_NO_PRIOR_START},
        Step{HLLAPI_STOP_COMM_NOTIFY, "A", HLLAPI_RC_NO_PRIOR_START},
        Step{HLLAPI_START_COMM_NOTIFY, "AX", HLLAPI_RC_BAD_PARAMETER},
        Step{HLLAPI_START_COMM_NOTIFY, std::string("AA\0\0\0\0X", 7), HLLAPI_RC_BAD_PARAMETER},
        Step{HLLAPI_START_COMM_NOTIFY, std::string("AM\0\0\0\0C", 7), HLLAPI_RC_OK},
        Step{HLLAPI_STOP_COMM_NOTIFY, "A", HLLAPI_RC_OK},
        Step{HLLAPI_START_COMM_NOTIFY, "ZC", HLLAPI_RC_NOT_CONNECTED},
        Step{HLLAPI_START_COMM_NOTIFY, "AC", HLLAPI_RC_OK},
        Step{HLLAPI_START_COMM_NOTIFY, "AC", HLLAPI_RC_OK},
        Step{HLLAPI_QUERY_COMM_EVENT, "A", HLLAPI_RC_OK}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.call(s.function, s.data, 7).rc, s.rc) << s.function << " " << s.data;
    testing::internal::GetCapturedStderr();
  }
  connect();
  EXPECT_EQ(c.call(HLLAPI_QUERY_COMM_EVENT, "A").rc, HLLAPI_RC_COMM_CONNECTED);
  EXPECT_EQ(c.call(HLLAPI_QUERY_COMM_EVENT, " ").rc, HLLAPI_RC_OK) << "the connected PS";
  tcpHost.reset();  // the host ends, and with it the connection
  testing::internal::CaptureStderr();
  EXPECT_EQ(nextEvent(), HLLAPI_RC_COMM_DISCONNECTED);
  EXPECT_EQ(c.call(HLLAPI_QUERY_COMM_EVENT, "A").rc, HLLAPI_RC_OK);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(c.call(HLLAPI_STOP_COMM_NOTIFY, "A").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_QUERY_COMM_EVENT, "A").rc, HLLAPI_RC_NO_PRIOR_START);
}

// The enhanced convention: the option at byte 5, after the PSID's reserved bytes.
TEST_P(CommNotify, TheEnhancedLayoutStarts) {
  char data[HLLAPI_CLASSIC_CAPACITY] = "A\0\0\0C";
  int function = HLLAPI_START_COMM_NOTIFY, length = 16, rc = -1;
  EXPECT_EQ(hllapi(&function, data, &length, &rc), HLLAPI_RC_OK);
  connect();
  char query[HLLAPI_CLASSIC_CAPACITY] = "A";
  function = HLLAPI_QUERY_COMM_EVENT, length = 4;
  EXPECT_EQ(hllapi(&function, query, &length, &rc), HLLAPI_RC_COMM_CONNECTED);
}

INSTANTIATE_TEST_SUITE_P(Hosts, CommNotify, testing::Values(Transport::Tcp, Transport::Shared),
                         testing_support::transportName);

}  // namespace
}  // namespace ehllapi
