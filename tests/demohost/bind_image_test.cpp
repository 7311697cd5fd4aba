#include "demohost/bind_image.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tn3270/bind_image.h"

namespace demohost {
namespace {

using tn3270::test::toHex;

// The host writes its BIND and the client reads it with the same layout.
TEST(BindImage, NamesTheTerminalsSizesAsTheClientReadsThem) {
  std::vector<uint8_t> bind = bindImage(*parseTerminalType("IBM-3278-4-E"));
  EXPECT_EQ(toHex(bind),
            "31 01 03 03 B1 90 30 80 00 00 87 F8 00 00 02 80 00 00 00 00 18 50 2B 50 7F 00 00 08 "
            "C4 C5 D4 D6 C8 D6 E2 E3");
  std::optional<tn3270::BindSizes> sizes = tn3270::bindSizes(bind, 43, 80);
  ASSERT_TRUE(sizes);
  EXPECT_EQ(sizes->defaultRows, 24);
  EXPECT_EQ(sizes->defaultCols, 80);
  EXPECT_EQ(sizes->alternateRows, 43);
  EXPECT_EQ(sizes->alternateCols, 80);

  // IBM-DYNAMIC: the alternate is the client's own.
  sizes = tn3270::bindSizes(bindImage(*parseTerminalType("IBM-DYNAMIC")), 62, 160);
  ASSERT_TRUE(sizes);
  EXPECT_EQ(sizes->alternateRows, 62);
  EXPECT_EQ(sizes->alternateCols, 160);
}

}  // namespace
}  // namespace demohost
