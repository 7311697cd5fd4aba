/*
 * Checks the text openErrorExplanation gives for a table of open error codes, comparing it whole,
 * with its leading blanks and CR LF.
 */
#include "interpreter/open_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ExplanationCase {
  platform::Os2Error code;
  std::string line;
};

class OpenErrors : public ::testing::TestWithParam<ExplanationCase> {};

TEST_P(OpenErrors, ExplainTheCode) {
  EXPECT_EQ(interpreter::openErrorExplanation(GetParam().code), GetParam().line);
}

// The last three rows expect the fallback line: 109 sits between the known 108 and 110, 0 is below
// the table and 65535 is the largest 16-bit value. The text for 32 has no full stop, unlike those
// of the other known codes.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenErrors,
    ::testing::Values(
        ExplanationCase{2, "  File Not Found.\r\n"}, ExplanationCase{3, "  Path Not Found.\r\n"},
        ExplanationCase{4, "  Too Many Open Files.\r\n"},
        ExplanationCase{5, "  File Access Denied.\r\n"},
        ExplanationCase{12, "  Invalid Access.\r\n"}, ExplanationCase{15, "  Invalid Drive.\r\n"},
        ExplanationCase{26, "  Not a DOS Disk.\r\n"},
        ExplanationCase{32, "  Sharing Violation\r\n"},
        ExplanationCase{36, "  Sharing Buffer Exceeded.\r\n"},
        ExplanationCase{82, "  File Cannot be Created.\r\n"},
        ExplanationCase{87, "  Invalid Parameter.\r\n"},
        ExplanationCase{108, "  Drive Locked.\r\n"}, ExplanationCase{110, "  Open Failed.\r\n"},
        ExplanationCase{112, "  Disk Full.\r\n"}, ExplanationCase{123, "  Invalid File Name.\r\n"},
        ExplanationCase{109, "*** Unknown File Open Error ***\r\n"},
        ExplanationCase{0, "*** Unknown File Open Error ***\r\n"},
        ExplanationCase{65535, "*** Unknown File Open Error ***\r\n"}));

}  // namespace
