#include "demohost/terminal_type.h"

#include <gtest/gtest.h>

#include "demohost/lu_pool.h"

namespace demohost {
namespace {

struct TypeCase {
  const char* name;
  bool served;
  uint16_t rows;
  uint16_t columns;
  bool extended;
};

class TerminalTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(TerminalTypeTest, KnowsTheSize) {
  const TypeCase& c = GetParam();
  auto t = parseTerminalType(c.name);
  ASSERT_EQ(t.has_value(), c.served) << c.name;
  // Refused names have no size to compare, so the zeros in their rows are not looked at.
  if (!t) return;
  EXPECT_EQ(t->alternateRows, c.rows);
  EXPECT_EQ(t->alternateColumns, c.columns);
  EXPECT_EQ(t->extended, c.extended);
}

// The model digit selects the size, as 4 gives 43 by 80, and -E makes the type extended; a 3279
// without it is not. Letter case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Types, TerminalTypeTest,
    testing::Values(
        TypeCase{"IBM-3278-2", true, 24, 80, false}, TypeCase{"IBM-3279-2-E", true, 24, 80, true},
        TypeCase{"IBM-3278-3", true, 32, 80, false}, TypeCase{"ibm-3278-4-e", true, 43, 80, true},
        TypeCase{"IBM-3279-5", true, 27, 132, false}, TypeCase{"IBM-DYNAMIC", true, 24, 80, true},
        TypeCase{"IBM-3287-1", false, 0, 0, false}, TypeCase{"IBM-3278-6", false, 0, 0, false},
        TypeCase{"IBM-3278-2-X", false, 0, 0, false}, TypeCase{"IBM-3278-", false, 0, 0, false},
        TypeCase{"VT100", false, 0, 0, false}, TypeCase{"", false, 0, 0, false}));

TEST(LuPool, HandsOutFreeNamesAndTakesThemBack) {
  LuPool pool({"LUA", "LUB"});
  std::string a, b, c;
  EXPECT_EQ(pool.claim("", a), LuPool::Claim::Granted);
  EXPECT_EQ(a, "LUA");
  EXPECT_EQ(pool.claim("lub", b), LuPool::Claim::Granted);
  EXPECT_EQ(b, "LUB");
  // An empty request takes a free name or ends as Exhausted; a named request tells a name in use
  // from one the pool does not have.
  EXPECT_EQ(pool.claim("", c), LuPool::Claim::Exhausted);
  EXPECT_EQ(pool.claim("LUA", c), LuPool::Claim::InUse);
  EXPECT_EQ(pool.claim("LUC", c), LuPool::Claim::Unknown);
  pool.release(a);
  EXPECT_EQ(pool.claim("", c), LuPool::Claim::Granted);
  EXPECT_EQ(c, "LUA");
}

// One name for every session the server takes, each a valid LU name of its own.
TEST(LuPool, DefaultPoolCoversTheSessionsAsked) {
  const size_t count = 12000;
  LuPool pool({}, count);
  std::vector<std::string> names;
  std::string lu;
  while (pool.claim("", lu) == LuPool::Claim::Granted) names.push_back(lu);
  ASSERT_EQ(names.size(), count);
  EXPECT_EQ(names[0], "DEMOLU01");
  EXPECT_EQ(names[31], "DEMOLU32");
  EXPECT_EQ(names[98], "DEMOLU99");
  EXPECT_EQ(names[99], "DEMOL100");
  EXPECT_EQ(names[255], "DEMOL256");
  EXPECT_EQ(names[998], "DEMOL999");
  EXPECT_EQ(names[999], "DEMO1000");
  EXPECT_EQ(names[9998], "DEMO9999");
  EXPECT_EQ(names.back(), "DEM12000");
  EXPECT_EQ(LuPool({}).claim("DEM10000", lu), LuPool::Claim::Granted);  // the default's last
  EXPECT_EQ(LuPool({}).claim("DEM10001", lu), LuPool::Claim::Unknown);
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  std::string error;
  auto parsed = parseLuList(joined, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->size(), names.size());  // valid and all different
}

TEST(LuPool, ListIsCheckedAndUpperCased) {
  std::string error;
  auto names = parseLuList("lu01,TSO$0002,lu01", error);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"LU01", "TSO$0002"}));
  // In turn: no name at all, an empty name after the comma, eleven characters, a leading digit, a
  // blank and a hyphen.
  for (const char* bad : {"", "LU01,", "TOOLONGNAME", "1LU", "LU 1", "LU-1"}) {
    EXPECT_FALSE(parseLuList(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace demohost
