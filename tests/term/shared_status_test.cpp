#include "term/shared_status.h"

#include <gtest/gtest.h>

namespace term {
namespace {

sessions::agent::ClientEntry client(uint32_t pid, const char* program, sessions::agent::Role role,
                                    sessions::agent::Sharing sharing) {
  sessions::agent::ClientEntry c;
  c.pid = pid;
  c.program = program;
  c.role = role;
  c.sharing = sharing;
  return c;
}

TEST(DescribeShared, NamesTheProgramsWithTheirSharingAndClaimsAndCountsTerminals) {
  sessions::agent::Listing listing;
  sessions::agent::ListedSession a;
  a.session = 'A';
  a.clients.push_back(
      client(4123, "talvor", sessions::agent::Role::Program, sessions::agent::Sharing::WriteSuper));
  a.clients.back().reserve = true;
  a.clients.push_back(client(77, "talvor-term", sessions::agent::Role::Terminal,
                             sessions::agent::Sharing::WriteSuper));
  a.clients.push_back(
      client(4200, "rexx", sessions::agent::Role::Program, sessions::agent::Sharing::SuperWrite));
  a.clients.back().intercept = true;
  a.clients.back().closeIntercept = true;
  a.clients.back().readOnly = true;
  sessions::agent::ListedSession b;
  b.session = 'B';
  b.clients.push_back(
      client(9, "other", sessions::agent::Role::Program, sessions::agent::Sharing::WriteSuper));
  listing.sessions = {b, a};

  EXPECT_EQ(describeShared('A', "DEMO", listing, 1),
            "A DEMO | talvor[4123] WRITE_SUPER RESERVE | rexx[4200] SUPER_WRITE read-only "
            "INTERCEPT CLOSE INTERCEPT");
  a.clients.push_back(client(78, "talvor-term", sessions::agent::Role::Terminal,
                             sessions::agent::Sharing::WriteSuper));
  listing.sessions = {a};
  EXPECT_EQ(describeShared('A', "", listing, 1).substr(0, 4), "A | ");
  EXPECT_NE(describeShared('A', "DEMO", listing, 1).find(" | 2 terminals"), std::string::npos);
  EXPECT_EQ(describeShared('C', "X", listing, 1), "C X");
}

TEST(ProgramsOn, NamesTheProgramsOfTheSessionAndNoTerminal) {
  sessions::agent::ListedSession a;
  a.session = 'A';
  a.clients.push_back(
      client(4123, "talvor", sessions::agent::Role::Program, sessions::agent::Sharing::WriteSuper));
  a.clients.push_back(client(77, "talvor-term", sessions::agent::Role::Terminal,
                             sessions::agent::Sharing::WriteSuper));
  a.clients.push_back(
      client(4200, "", sessions::agent::Role::Program, sessions::agent::Sharing::SuperWrite));
  sessions::agent::ListedSession b;
  b.session = 'B';
  b.clients.push_back(
      client(9, "other", sessions::agent::Role::Program, sessions::agent::Sharing::WriteSuper));
  b.clients.push_back(client(78, "talvor-term", sessions::agent::Role::Terminal,
                             sessions::agent::Sharing::WriteSuper));
  sessions::agent::Listing listing{{b, a}};
  EXPECT_EQ(programsOn('A', listing), "talvor[4123], ?[4200]");
  listing.sessions[0].clients.erase(listing.sessions[0].clients.begin());
  EXPECT_EQ(programsOn('B', listing), "");
  EXPECT_EQ(programsOn('C', listing), "");
}

TEST(DescribeShared, NamesTheTerminalThatHasTakenOverFirst) {
  sessions::agent::ListedSession a;
  a.session = 'A';
  a.clients.push_back(
      client(4123, "talvor", sessions::agent::Role::Program, sessions::agent::Sharing::WriteSuper));
  a.clients.push_back(client(77, "talvor-term", sessions::agent::Role::Terminal,
                             sessions::agent::Sharing::WriteSuper));
  a.clients.back().takeOver = true;
  sessions::agent::Listing listing{{a}};
  EXPECT_EQ(describeShared('A', "DEMO", listing, 77),
            "A DEMO | TAKEN OVER here | talvor[4123] WRITE_SUPER");
  EXPECT_EQ(describeShared('A', "DEMO", listing, 78),
            "A DEMO | TAKEN OVER by talvor-term[77] | talvor[4123] WRITE_SUPER");
  // A program whose write waits for the hand-back says so.
  listing.sessions[0].clients[0].waitsForHandBack = true;
  EXPECT_EQ(describeShared('A', "DEMO", listing, 77),
            "A DEMO | TAKEN OVER here | talvor[4123] WRITE_SUPER WAITING");
}

}  // namespace
}  // namespace term
