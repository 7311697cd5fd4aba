// A host (or a man in the middle) that offers START_TLS and then keeps the session in the
// clear: it answers the client's WILL and FOLLOWS with DONT, or ignores them and negotiates on,
// then sends a screen. Under starttls=require nothing goes on in the clear and CONNECT_PS
// answers 9; under starttls=yes the session goes on, and says that it is not secure.
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "tests/ehllapi/scripted_host.h"
#include "tests/ehllapi/session_test.h"

namespace ehllapi {
namespace {

using testing_support::FakeHost;
using testing_support::ScriptedHost;
using testing_support::SessionFixture;
using tn3270::test::hex;

// What the client answers to DO START_TLS: WILL, then FOLLOWS at once.
constexpr const char* kTaken = "FF FB 2E FF FA 2E 01 FF F0";

enum class Downgrade { AnswersDont, IgnoresTheAnswer };

struct DowngradeCase {
  const char* name;
  Downgrade host;
  const char* required;  // the end of CONNECT_PS's line under starttls=require
};

void PrintTo(const DowngradeCase& c, std::ostream* os) {
  *os << c.name;
}

class StartTlsDowngrade : public SessionFixture, public testing::WithParamInterface<DowngradeCase> {
 protected:
  // The host offers START_TLS, takes the client's answer and goes on in the clear; under
  // starttls=yes it then negotiates classic TN3270 and sends a screen that frees the keyboard.
  // Then it keeps everything else the client sends, until the client closes.
  std::function<void(FakeHost&)> script(bool required) {
    return [this, required](FakeHost& host) {
      host.send("FF FD 2E");
      std::string answer = host.readExactly(9);
      if (GetParam().host == Downgrade::AnswersDont) {
        host.send("FF FE 2E");
        if (!required) host.readExactly(3);  // WONT START_TLS
      }
      if (required) {
        host.send("FF FD 18");
      } else {
        testing_support::negotiateClassic(host);
        host.send("F5 C3 11 40 40 1D 60 C8 C5 D3 D3 D6 FF EF");  // restore, "HELLO"
      }
      std::string after = tn3270::test::toHex(host.readUntil(hex("FF FF FF FF")));
      std::lock_guard<std::mutex> lock(mutex_);
      answer_ = answer;
      after_ = after;
    };
  }

  std::mutex mutex_;
  std::string answer_;  // the client's answer to the offer
  std::string after_;   // what the client sent after the host went on in the clear
};

TEST_P(StartTlsDowngrade, RequiredEndsTheConnectionWithNothingSentInTheClear) {
  ScriptedHost host(script(true));
  ASSERT_FALSE(host.address.empty());
  useTable("A MITM tn3270://" + host.address + " starttls=require\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(c.call(HLLAPI_CONNECT_PS, "A").rc, HLLAPI_RC_SYSTEM_ERROR);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find(std::string("HLLAPERR: session A: the connection ended before the host's "
                                    "first screen: TLS was required (starttls=require) and not "
                                    "started: the host ") +
                        GetParam().required + "\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(c.call(HLLAPI_COPY_PS, " ").rc, HLLAPI_RC_NOT_CONNECTED);
  host.finish();
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(answer_, kTaken);
  EXPECT_EQ(after_, "") << "nothing but the START_TLS exchange crosses in the clear";
}

TEST_P(StartTlsDowngrade, AcceptedGoesOnAndSaysOnceThatItIsNotSecure) {
  ScriptedHost host(script(false));
  ASSERT_FALSE(host.address.empty());
  useTable("A MITM tn3270://" + host.address + "\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(c.call(HLLAPI_CONNECT_PS, "A").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_SEARCH_PS, "HELLO").rc, HLLAPI_RC_OK) << screen();
  ASSERT_EQ(c.call(HLLAPI_CONNECT_PS, "A").rc, HLLAPI_RC_OK);  // connected already
  ASSERT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, std::string(27, '*'), 27).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(26, 1), "N");
  ASSERT_EQ(c.call(HLLAPI_COPY_OIA, "", 103).rc, HLLAPI_RC_OK);
  const tn3270::CodePage& page = tn3270::defaultCodePage();
  std::string marker;
  for (std::size_t i = 1 + 36; i < 1 + 46; ++i)
    marker.push_back(char(page.local(std::uint8_t(c.area[i]))));
  EXPECT_EQ(marker, "NOT SECURE");
  std::string errors = testing::internal::GetCapturedStderr();
  const std::string line =
      "HLLAPERR: session A: the session is not secure: the host offered START_TLS and went on "
      "in plain text without it\n";
  std::size_t first = errors.find(line);
  EXPECT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find(line, first + 1), std::string::npos) << "said once\n" << errors;
  c.call(HLLAPI_RESET_SYSTEM, "");
  host.finish();
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(answer_, kTaken);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, StartTlsDowngrade,
    testing::Values(DowngradeCase{"AnswersDont", Downgrade::AnswersDont,
                                  "withdrew its offer (DONT START_TLS)"},
                    DowngradeCase{"IgnoresTheAnswer", Downgrade::IgnoresTheAnswer,
                                  "went on with DO TERMINAL-TYPE"}),
    [](const testing::TestParamInfo<DowngradeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ehllapi
