/*
 * Checks how two setting texts become a wait limit and a stop flag, and which replies count as
 * refusals. Each table row goes through parseAutomation, and both results and the problem text are
 * compared exactly, so a bad value must fall back and be reported in the same call. isRefusal is
 * given whole replies with their CR LF.
 */
#include "interpreter/automation.h"

#include <gtest/gtest.h>

#include <string>

namespace interpreter {
namespace {

struct SettingsCase {
  const char* waitLimit;
  const char* stopOnError;
  std::uint32_t seconds;
  bool stops;
  std::string problem;
};

class AutomationSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(AutomationSettings, AreReadFromTheTwoValues) {
  const SettingsCase& c = GetParam();
  std::string problem;
  const Automation a = parseAutomation(c.waitLimit, c.stopOnError, &problem);
  EXPECT_EQ(a.waitLimitSeconds, c.seconds);
  EXPECT_EQ(a.stopOnError, c.stops);
  EXPECT_EQ(problem, c.problem);
}

// Follows the setting's name and the value as given, so each bad limit must be quoted back in its
// own text.
const std::string kBadLimit =
    " is not a number of seconds from 1 to 86400; wait strings have no limit.\r\n";

// Null and empty both mean unset, with no problem. 86400 is the largest limit taken; 86401 falls
// back to 0, as a bad stop value falls back to false.
INSTANTIATE_TEST_SUITE_P(
    Values, AutomationSettings,
    testing::Values(
        SettingsCase{nullptr, nullptr, 0, false, ""}, SettingsCase{"", "", 0, false, ""},
        SettingsCase{"30", "1", 30, true, ""}, SettingsCase{"86400", "0", 86400, false, ""},
        SettingsCase{"0", nullptr, 0, false, "ENVERROR: TALVOR_WAIT_LIMIT=0" + kBadLimit},
        SettingsCase{"86401", nullptr, 0, false, "ENVERROR: TALVOR_WAIT_LIMIT=86401" + kBadLimit},
        SettingsCase{"5s", nullptr, 0, false, "ENVERROR: TALVOR_WAIT_LIMIT=5s" + kBadLimit},
        SettingsCase{"-5", nullptr, 0, false, "ENVERROR: TALVOR_WAIT_LIMIT=-5" + kBadLimit},
        SettingsCase{
            nullptr, "yes", 0, false,
            "ENVERROR: TALVOR_STOP_ON_ERROR=yes is neither 1 nor 0; every line is run.\r\n"}));

TEST(Refusals, AreTheRepliesThatRefuseTheirLine) {
  EXPECT_TRUE(isRefusal("INVALCMD: Unknown Command - X\r\n"));
  EXPECT_TRUE(isRefusal("UNAVLOPT: Unused option code: -Q\r\n"));
  EXPECT_TRUE(isRefusal("INVLWAIT: The wait value is invalid: x\r\n"));
  EXPECT_FALSE(isRefusal("VALOGOPN: Commands being logged to file x\r\n"));
  EXPECT_FALSE(isRefusal("0 1 "));
  EXPECT_FALSE(isRefusal("EHLLAPI return code is 9, for command: 1 A\r\n"));
}

}  // namespace
}  // namespace interpreter
