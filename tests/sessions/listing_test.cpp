// The text of talvor-agent --list.
#include <gtest/gtest.h>

#include "sessions/listing.h"

namespace sessions::agent {
namespace {

TEST(Listing, SessionsWithTheirClientsAndClaims) {
  Listing l;
  l.sessions.push_back(
      {'A',
       "A DEMO demo: share=yes",
       true,
       "",
       "",
       {{4123, "talvor", Role::Program, Sharing::WriteSuper, false, true, false},
        {4200, "regina", Role::Program, Sharing::ReadWrite, true, false, true, false, false, true},
        {4201, "talvor", Role::Program, Sharing::WriteSuper, false, false, false, false, true},
        {4300, "talvor-term", Role::Terminal, Sharing::WriteSuper, false},
        {4301, "talvor-term", Role::Terminal, Sharing::WriteSuper, false, false, false, true}}});
  l.sessions.push_back({'B', "B TSO tn3270://h:23", false, "Pay\x1b]0;x\x07ro\x9bll", "PAY", {}});
  EXPECT_EQ(formatListing(l),
            "A  A DEMO demo: share=yes  (connected)\n"
            "     4123  talvor  WRITE_SUPER  RESERVE\n"
            "     4200  regina  READ_WRITE  read-only  INTERCEPT  CLOSE INTERCEPT\n"
            "     4201  talvor  WRITE_SUPER  WAITING FOR THE HAND-BACK\n"
            "     4300  talvor-term  terminal\n"
            "     4301  talvor-term  terminal  TAKEN OVER\n"
            "B  B TSO tn3270://h:23  (not connected)\n"
            "     window name \"Pay?]0;x?ro?ll\"\n"
            "     switch name \"PAY\"\n"
            "     no program attached\n");
  EXPECT_EQ(formatListing(Listing{}), "talvor-agent holds no session\n");
}

// Program names and table lines come from programs: their control characters show as '?'.
TEST(Listing, ShowsControlCharactersOfNamesAndLinesAsQuestionMarks) {
  Listing l;
  l.sessions.push_back({'C',
                        "C DEMO demo: \x1b[2J\x9b"
                        "1m",
                        true,
                        "",
                        "",
                        {{77, "evil\x1b]0;owned\x07\r", Role::Program, Sharing::WriteSuper}}});
  EXPECT_EQ(formatListing(l),
            "C  C DEMO demo: ?[2J?1m  (connected)\n"
            "     77  evil?]0;owned??  WRITE_SUPER\n");
}

}  // namespace
}  // namespace sessions::agent
