#include "s3270/screen_text.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/s3270/bracketed_lines.h"

namespace {

// A 24x80 screen: "HELLO" at the end of row 0 and the start of row 1 (76..80), a
// non-display field holding "SECRET" on row 2.
tn3270::Snapshot sample() {
  tn3270::Snapshot shot;
  auto put = [&](uint16_t at, std::string_view text) {
    for (char c : text)
      shot.screen.cell(at++).setChar(shot.codePage->host(static_cast<uint8_t>(c)));
  };
  put(77, "HELLO");
  shot.screen.cell(160).setAttribute(0x4C);  // unprotected, non-display
  put(161, "SECRET");
  shot.screen.cell(167).setAttribute(0x60);
  return shot;
}

TEST(ScreenText, SpansAndRegionsStayOnTheScreen) {
  tn3270::Snapshot shot = sample();
  struct Case {
    std::optional<std::vector<std::string>> got;
    std::string want;
  };
  const Case cases[] = {
      {s3270::screenSpan(shot, 0, 77, 5), "[HEL][LO]"},
      {s3270::screenSpan(shot, 0, 0, 0), "[]"},
      {s3270::screenSpan(shot, 2, 0, 9), "[         ]"},  // non-display shows blanks
      {s3270::screenSpan(shot, 23, 79, 1), "[ ]"},
      {s3270::screenSpan(shot, 23, 79, 2), "none"},
      {s3270::screenSpan(shot, 1, 0, INT_MAX), "none"},
      {s3270::screenSpan(shot, 24, 0, 1), "none"},
      {s3270::screenSpan(shot, 0, -1, 1), "none"},
      {s3270::screenSpan(shot, 0, 0, -1), "none"},
      {s3270::screenRegion(shot, 0, 78, 2, 2), "[EL][  ]"},
      {s3270::screenRegion(shot, 0, 0, 2, 2), "[  ][LO]"},
      {s3270::screenRegion(shot, 22, 0, 2, 1), "[ ][ ]"},
      {s3270::screenRegion(shot, 23, 0, 2, 1), "none"},
      {s3270::screenRegion(shot, 1, 1, INT_MAX, INT_MAX), "none"},
      {s3270::screenRegion(shot, INT_MAX, 0, INT_MAX, 1), "none"},
      // In host codes: nulls and attributes as 00, non-display characters as they are.
      {s3270::screenSpan(shot, 0, 78, 4, s3270::ScreenCoding::Ebcdic), "[c5 d3][d3 d6]"},
      {s3270::screenSpan(shot, 1, 79, 4, s3270::ScreenCoding::Ebcdic), "[00][00 e2 c5]"},
      {s3270::screenSpan(shot, 0, 0, 0, s3270::ScreenCoding::Ebcdic), "[]"},
      {s3270::screenRegion(shot, 0, 76, 2, 2, s3270::ScreenCoding::Ebcdic), "[00 c8][00 00]"},
      {s3270::screenRegion(shot, 23, 0, 2, 1, s3270::ScreenCoding::Ebcdic), "none"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(joined(cases[i].got), cases[i].want) << i;
}

}  // namespace
