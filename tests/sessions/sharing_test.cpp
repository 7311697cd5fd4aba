// The sharing rule: which option may join a session held under which, and KEY$ on top.
#include <gtest/gtest.h>

#include <tuple>

#include "sessions/sharing.h"

namespace sessions::agent {
namespace {

using enum Sharing;

// Rows: the calling program's option; columns: the connected program's (SUPER_WRITE,
// WRITE_SUPER, WRITE_WRITE, WRITE_READ, WRITE_NONE, READ_WRITE).
struct Row {
  Sharing calling;
  bool allowed[6];
};
constexpr Row kTable[] = {
    {SuperWrite, {true, true, true, false, false, true}},
    {WriteSuper, {true, false, false, false, false, false}},
    {WriteWrite, {true, false, true, false, false, true}},
    {WriteRead, {false, false, false, false, false, true}},
    {WriteNone, {false, false, false, false, false, false}},
    {ReadWrite, {true, false, true, true, false, true}},
};

TEST(SharingTable, EveryPairAsTheTableSays) {
  for (const Row& row : kTable) {
    for (int c = 0; c < 6; ++c) {
      const auto connected = static_cast<Sharing>(c);
      EXPECT_EQ(sharingAllowed(row.calling, connected), row.allowed[c])
          << sharingName(row.calling) << " joining " << sharingName(connected);
      // The rule is the same seen from either side.
      EXPECT_EQ(sharingAllowed(row.calling, connected), sharingAllowed(connected, row.calling));
      // A key both give the same changes nothing; different keys, or one key alone, refuse.
      EXPECT_EQ(sharingAllowed(row.calling, "ABCDEFGH", connected, "ABCDEFGH"), row.allowed[c]);
      EXPECT_FALSE(sharingAllowed(row.calling, "ABCDEFGH", connected, "ABCDEFGX"));
      EXPECT_FALSE(sharingAllowed(row.calling, "ABCDEFGH", connected, ""));
      EXPECT_FALSE(sharingAllowed(row.calling, "", connected, "ABCDEFGH"));
    }
  }
}

TEST(SharingTable, DefaultRefusesASecondOrdinaryProgramButNotAMonitor) {
  EXPECT_FALSE(sharingAllowed(kDefaultSharing, kDefaultSharing));
  EXPECT_TRUE(sharingAllowed(SuperWrite, kDefaultSharing));
}

TEST(SharingTable, NamesAndBytes) {
  for (const SharingName& row : kSharingNames) {
    EXPECT_EQ(sharingName(row.sharing), row.name);
    EXPECT_EQ(sharingFromByte(static_cast<std::uint8_t>(row.sharing)), row.sharing);
  }
  EXPECT_FALSE(sharingFromByte(6).has_value());
  EXPECT_FALSE(sharingWrites(ReadWrite));
  EXPECT_TRUE(sharingWrites(WriteNone));
}

}  // namespace
}  // namespace sessions::agent
