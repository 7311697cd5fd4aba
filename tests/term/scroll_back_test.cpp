#include "term/scroll_back.h"

#include <gtest/gtest.h>

#include <string>

namespace term {
namespace {

// A screen of `rows` rows of 4 columns, one text a row (blank where the list ends).
DrawnScreen screenOf(std::vector<std::string> texts, uint16_t rows = 4) {
  DrawnScreen image;
  image.rows = rows;
  image.cols = 4;
  image.cells.resize(rows * 4);
  for (size_t r = 0; r < texts.size() && r < rows; ++r) {
    for (size_t c = 0; c < texts[r].size() && c < 4; ++c)
      image.cells[r * 4 + c].glyph = static_cast<char32_t>(texts[r][c]);
  }
  return image;
}

std::vector<std::string> textOf(const DrawnScreen& image) {
  std::vector<std::string> rows;
  for (uint16_t r = 0; r < image.rows; ++r) {
    std::string row;
    for (uint16_t c = 0; c < image.cols; ++c) row += static_cast<char>(image.at(r, c).glyph);
    rows.push_back(row);
  }
  return rows;
}

TEST(ScrollBack, KeepsTheScreensTheHostWroteOver) {
  ScrollBack back;
  back.shown(screenOf({"aaaa", "bbbb"}), true);
  // Added to, nothing overwritten: nothing saved. The person's typing is never saved.
  back.shown(screenOf({"aaaa", "bbbb", "cccc"}), true);
  back.shown(screenOf({"aaaa", "bbbb", "cccc", "dd"}), false);
  EXPECT_EQ(back.savedRows(), 0u);
  // Written over: the screen as it was, down to its last row with something, is saved.
  back.shown(screenOf({"eeee"}), true);
  EXPECT_EQ(back.savedRows(), 4u);
  back.shown(screenOf({"ffff"}), true);
  EXPECT_EQ(back.savedRows(), 5u);

  const DrawnScreen live = screenOf({"ffff"});
  EXPECT_EQ(textOf(back.view(live)), textOf(live));
  // Half a screen (two rows) a step.
  ASSERT_TRUE(back.back(4));
  EXPECT_EQ(back.steps(), 1u);
  EXPECT_EQ(textOf(back.view(live)), (std::vector<std::string>{"dd  ", "eeee", "ffff", "    "}));
  // The cursor goes down with its row, and out of sight with it.
  EXPECT_TRUE(back.view(live).cursorShown);
  EXPECT_EQ(back.view(live).cursorRow, 2);
  ASSERT_TRUE(back.back(4));
  EXPECT_EQ(textOf(back.view(live)), (std::vector<std::string>{"bbbb", "cccc", "dd  ", "eeee"}));
  EXPECT_FALSE(back.view(live).cursorShown);
  ASSERT_TRUE(back.back(4));
  // The last step stops at the oldest row.
  EXPECT_EQ(textOf(back.view(live)), (std::vector<std::string>{"aaaa", "bbbb", "cccc", "dd  "}));
  EXPECT_FALSE(back.back(4));
  EXPECT_EQ(back.steps(), 3u);
  ASSERT_TRUE(back.forward());
  ASSERT_TRUE(back.forward());
  ASSERT_TRUE(back.forward());
  EXPECT_FALSE(back.forward());
  EXPECT_EQ(textOf(back.view(live)), textOf(live));
  EXPECT_TRUE(back.view(live).cursorShown);
}

// The person's Clear empties the screen before the host answers: what it showed is saved.
TEST(ScrollBack, ClearSavesTheScreen) {
  ScrollBack back;
  back.shown(screenOf({"aaaa", "bbbb"}), true);
  back.clearing();
  back.shown(screenOf({}), false);
  back.shown(screenOf({"cccc"}), true);
  EXPECT_EQ(back.savedRows(), 2u);
  ASSERT_TRUE(back.back(4));
  EXPECT_EQ(textOf(back.view(screenOf({"cccc"}))),
            (std::vector<std::string>{"aaaa", "bbbb", "cccc", "    "}));
}

TEST(ScrollBack, NothingSavedNothingToScroll) {
  ScrollBack back;
  back.shown(screenOf({"aaaa"}), true);
  EXPECT_FALSE(back.back(4));
  EXPECT_EQ(back.steps(), 0u);
}

TEST(ScrollBack, KeepsAtMostItsBound) {
  ScrollBack back;
  for (size_t i = 0; i < ScrollBack::kMaxRows; ++i) {
    back.shown(screenOf({i % 2 ? "xxxx" : "yyyy", "zzzz"}), true);
  }
  EXPECT_EQ(back.savedRows(), ScrollBack::kMaxRows);
}

}  // namespace
}  // namespace term
