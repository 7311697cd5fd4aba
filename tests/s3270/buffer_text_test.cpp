#include "s3270/buffer_text.h"

#include <gtest/gtest.h>

#include "tests/s3270/bracketed_lines.h"

namespace {

using s3270::BufferCoding;

// A 2x4 screen: a protected intensified field at 0 with foreground and background colours,
// highlighting and the alternate character set; "A" in it; an unprotected field at 2 (MDT
// on) holding "B" blinking and "é" in the default rendition again; a null at the end of row 1.
tn3270::Snapshot sample() {
  tn3270::Snapshot shot;
  shot.screen = tn3270::Screen(2, 4);
  tn3270::Cell& first = shot.screen.cell(0);
  first.setAttribute(0x68);
  first.ext = {.highlight = 0xF2,
               .foreground = 0xF2,
               .background = 0xF3,
               .charset = 0xF1,
               .validation = 0x20};
  shot.screen.cell(1).setChar(0xC1);
  tn3270::Cell& second = shot.screen.cell(2);
  second.setAttribute(0x41);
  second.ext.highlight = 0xF0;  // normal: not named
  shot.screen.cell(3).setChar(0xC2);
  shot.screen.cell(3).ext.highlight = 0xF1;
  shot.screen.cell(4).setChar(0x51);  // é in 037
  shot.screen.cell(5).setChar(0x40);
  shot.screen.cell(6).setChar(0xC3);
  shot.screen.cell(6).ext.foreground = 0xF4;
  shot.screen.setCursor(4);
  return shot;
}

TEST(BufferText, FieldsCharacterAttributesAndCodings) {
  tn3270::Snapshot shot = sample();
  const std::string sf0 = "SF(c0=e8,42=f2,45=f3,41=f2,43=f1)";
  struct Case {
    BufferCoding coding;
    bool field;
    std::string want;
  };
  const Case cases[] = {
      {BufferCoding::Ebcdic, false,
       "[" + sf0 + " c1 SF(c0=c1) SA(41=f1) c2][SA(41=f0) 51 40 SA(42=f4) c3 SA(42=00) 00]"},
      {BufferCoding::Ascii, false,
       "[" + sf0 + " 41 SF(c0=c1) SA(41=f1) 42][SA(41=f0) c3a9 20 SA(42=f4) 43 SA(42=00) 00]"},
      {BufferCoding::Unicode, false,
       "[" + sf0 +
           " 0041 SF(c0=c1) SA(41=f1) 0042][SA(41=f0) 00e9 0020 SA(42=f4) 0043 SA(42=00) "
           "0000]"},
      // The field holding the cursor runs from its attribute at 2 to the end of the screen.
      {BufferCoding::Ebcdic, true,
       "[Start1: 1 3][StartOffset: 2][Cursor1: 2 1][CursorOffset: 4]"
       "[Contents: SF(c0=c1) SA(41=f1) c2 SA(41=f0) 51 40 SA(42=f4) c3 SA(42=00) 00]"},
  };
  for (const Case& c : cases) {
    std::optional<std::vector<std::string>> got =
        c.field ? s3270::bufferField(shot, c.coding) : s3270::bufferLines(shot, c.coding);
    EXPECT_EQ(joined(got), c.want);
  }
}

TEST(BufferText, AFieldWrapsAndAnUnformattedScreenHasNone) {
  tn3270::Snapshot shot;
  shot.screen = tn3270::Screen(1, 4);
  shot.screen.cell(3).setAttribute(0x20);
  shot.screen.cell(0).setChar(0xC1);
  shot.screen.setCursor(1);
  EXPECT_EQ(joined(s3270::bufferField(shot, BufferCoding::Ebcdic)),
            "[Start1: 1 4][StartOffset: 3][Cursor1: 1 2][CursorOffset: 1]"
            "[Contents: SF(c0=e0) c1 00 00]");
  EXPECT_EQ(joined(s3270::bufferField(tn3270::Snapshot{}, BufferCoding::Ascii)), "none");
}

}  // namespace
