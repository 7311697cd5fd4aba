/*
 * Checks that os2ErrorFromErrno turns errno values into the OS/2 codes that the rest of the
 * program reports, one table row at a time.
 */
#include "platform/error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The table gives the expected codes as plain numbers, so a changed constant shows up as a
// failure. Several errno values may share one code: EACCES and EISDIR both give 5.
struct Case {
  int errnoValue;
  platform::Os2Error expected;
};

class ErrnoMapping : public ::testing::TestWithParam<Case> {};

TEST_P(ErrnoMapping, MapsToTheOs2Code) {
  EXPECT_EQ(platform::os2ErrorFromErrno(GetParam().errnoValue), GetParam().expected);
}

// The codes the interpreter's explanation lines and the pipe clients' texts depend on.
INSTANTIATE_TEST_SUITE_P(Table, ErrnoMapping,
                         ::testing::Values(Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{EMFILE, 4},
                                           Case{EACCES, 5}, Case{EISDIR, 5}, Case{EBADF, 6},
                                           Case{EINVAL, 87}, Case{EPIPE, 109}, Case{ENOSPC, 112},
                                           Case{ENAMETOOLONG, 206}, Case{ENOTCONN, 233},
                                           Case{EMSGSIZE, 234}, Case{EOWNERDEAD, 1}));

}  // namespace
