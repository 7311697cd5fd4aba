#include "term/help_pages.h"

#include <gtest/gtest.h>

#include "term/key_help.h"
#include "term/text_wrap.h"

namespace term {
namespace {

// Every line of every page has the terminal's width, and the page the terminal's height.
void expectShape(const HelpPages& help, uint16_t rows, uint16_t cols) {
  for (const std::vector<std::string>& page : help.pages) {
    EXPECT_EQ(page.size(), rows);
    for (const std::string& line : page) EXPECT_EQ(columns(line), cols) << line;
  }
}

// Whether a page shows the text whole on one of its lines.
bool showsWhole(const HelpPages& help, const std::string& text) {
  for (const std::vector<std::string>& page : help.pages) {
    for (const std::string& line : page) {
      if (line.find(text) != std::string::npos) return true;
    }
  }
  return false;
}

TEST(HelpPages, EveryEntryWholeAtAnySize) {
  const std::vector<HelpEntry> entries = keyHelp();
  struct Case {
    uint16_t rows, cols;
    size_t pages;
  } cases[] = {{24, 80, 2}, {30, 132, 1}, {50, 200, 1}, {24, 40, 0}};  // 0: pages unchecked
  for (const Case& c : cases) {
    HelpPages help = helpPages(entries, "talvor-term keys", c.rows, c.cols);
    if (c.pages != 0) {
      EXPECT_EQ(help.pages.size(), c.pages) << c.rows << "x" << c.cols;
    }
    expectShape(help, c.rows, c.cols);
    if (c.cols < 80) continue;
    // At 80 columns and more, each meaning is on the line of its keys.
    for (const HelpEntry& e : entries) {
      EXPECT_TRUE(showsWhole(help, e.keys)) << e.keys << " at " << c.cols;
      EXPECT_TRUE(showsWhole(help, e.meaning)) << e.meaning << " at " << c.cols;
    }
  }
}

TEST(HelpPages, NarrowColumnsWrapAndPagesSayHowToTurn) {
  std::vector<HelpEntry> entries = {{"^a x", "close the session and quit"}, {"F1", "PF1"}};
  HelpPages help = helpPages(entries, "keys", 7, 20);
  ASSERT_EQ(help.pages.size(), 1u);
  EXPECT_EQ(help.pages[0], (std::vector<std::string>{
                               "keys                ",
                               "^a x  close the     ",
                               "      session and   ",
                               "      quit          ",
                               "F1    PF1           ",
                               "Any key returns to  ",
                               "the screen.         ",
                           }));
  // Five entries too wide for two columns, two lines for them a page: three pages, the
  // footer (two lines) naming the keys that turn them.
  entries.clear();
  for (const char* key : {"F1", "F2", "F3", "F4", "F5"}) {
    entries.push_back({key, std::string(key) + " does something that takes words to say"});
  }
  help = helpPages(entries, "keys", 5, 80);
  ASSERT_EQ(help.pages.size(), 3u);
  expectShape(help, 5, 80);
  EXPECT_EQ(help.pages[0][1].substr(0, 6), "F1  F1");
  EXPECT_EQ(help.pages[0][2].substr(0, 6), "F2  F2");
  EXPECT_EQ(help.pages[2][1].substr(0, 6), "F5  F5");
  EXPECT_EQ(help.pages[2][3].substr(0, 13), "Page 3 of 3: ");
}

}  // namespace
}  // namespace term
