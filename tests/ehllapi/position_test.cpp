/*
 * Checks the conversion between one-based screen positions and rows and columns. A parameterized
 * test walks over four screen sizes, and a plain test checks the limits of a 24 by 80 screen.
 */
#include "ehllapi/position.h"

#include <gtest/gtest.h>

namespace ehllapi {
namespace {

struct Model {
  ScreenGeometry geometry;
  std::uint16_t size;
};

class Positions : public testing::TestWithParam<Model> {};

TEST_P(Positions, RowColumnAndPositionRoundTripOverTheWholeScreen) {
  const ScreenGeometry g = GetParam().geometry;
  EXPECT_EQ(g.size(), GetParam().size);
  EXPECT_FALSE(g.validPosition(0));
  EXPECT_FALSE(g.validPosition(g.size() + 1u));
  // Counts up in reading order: with 80 columns, row 1 ends at 80 and row 2 column 1 must be 81.
  unsigned expected = 1;
  for (unsigned row = 1; row <= g.rows; ++row) {
    for (unsigned column = 1; column <= g.columns; ++column, ++expected) {
      ASSERT_EQ(g.position(row, column), expected);
      ASSERT_TRUE(g.validPosition(expected));
      ASSERT_EQ(g.rowOf(expected), row);
      ASSERT_EQ(g.columnOf(expected), column);
      // Going to a buffer address and back must give the same position.
      ASSERT_EQ(positionAt(addressOf(expected)), expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, Positions,
                         testing::Values(Model{{24, 80}, 1920}, Model{{32, 80}, 2560},
                                         Model{{43, 80}, 3440}, Model{{27, 132}, 3564}));

TEST(Positions, EdgesOfAModel2Screen) {
  ScreenGeometry g{24, 80};
  EXPECT_EQ(g.rowOf(80), 1);
  EXPECT_EQ(g.columnOf(80), 80);
  EXPECT_EQ(g.rowOf(81), 2);
  EXPECT_EQ(g.columnOf(81), 1);
  EXPECT_FALSE(g.validRow(25));
  EXPECT_FALSE(g.validColumn(81));
  EXPECT_FALSE(g.validColumn(0));
}

}  // namespace
}  // namespace ehllapi
