/*
 * Checks how a screen buffer is cut into fields by the attribute cells set in it, and what input
 * checks, modified marks and erasing do with those fields. The tests build a small Screen, write
 * attributes and characters straight into its cells, and then look at the fields or at the cells
 * again. An attribute takes up a cell of its own, so a field's length counts just the cells after
 * it.
 */
#include "tn3270/screen.h"

#include <gtest/gtest.h>

namespace tn3270 {
namespace {

TEST(Screen, FieldsRunToTheNextAttributeAndWrap) {
  Screen s(2, 10);                // 20 cells
  s.cell(5).setAttribute(0x20);   // protected
  s.cell(15).setAttribute(0x00);  // unprotected, runs 16..19 and wraps over 0..4
  std::vector<Field> f = s.fields();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].start, 5);
  // Cells 6..14 lie between the two attributes, which makes 9.
  EXPECT_EQ(f[0].length, 9);
  EXPECT_TRUE(f[0].isProtected());
  EXPECT_EQ(f[1].start, 15);
  // Four cells at the end (16..19) and five at the start (0..4) make 9.
  EXPECT_EQ(f[1].length, 9);
  EXPECT_EQ(s.fieldAt(2)->start, 15);  // a wrapped position belongs to the last field
  EXPECT_EQ(s.fieldAt(5)->start, 5);   // the attribute belongs to its own field
  EXPECT_TRUE(s.isInputPosition(2));
  EXPECT_FALSE(s.isInputPosition(6));
  EXPECT_FALSE(s.isInputPosition(15));
}

TEST(Screen, SingleAttributeFieldSpansTheRestOfTheBuffer) {
  Screen s(1, 10);
  s.cell(3).setAttribute(0xC1);  // graphic bits dropped, MDT kept
  std::vector<Field> f = s.fields();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].length, 9);
  // 0xC1 is 1100 0001 in binary; without its top two bits 0x01 is left.
  EXPECT_EQ(f[0].attribute, 0x01);
  EXPECT_TRUE(f[0].isModified());
}

TEST(Screen, AdjacentAttributesGiveAnEmptyField) {
  Screen s(1, 10);
  s.cell(3).setAttribute(0x00);
  s.cell(4).setAttribute(0x20);
  EXPECT_EQ(s.fieldAt(3)->length, 0);
}

TEST(Screen, UnformattedScreenHasNoFieldsAndTakesInputEverywhere) {
  Screen s(24, 80);
  EXPECT_FALSE(s.isFormatted());
  EXPECT_TRUE(s.fields().empty());
  EXPECT_FALSE(s.fieldAt(100).has_value());
  // 24 * 80 = 1920, so this is the last cell.
  EXPECT_TRUE(s.isInputPosition(1919));
  s.setModified(10, true);  // nothing to mark, nothing breaks
}

TEST(Screen, ModifiedTagFollowsTheField) {
  Screen s(1, 10);
  s.cell(0).setAttribute(0x00);
  // Position 7 has no attribute of its own, so the mark goes to the cell that starts its field.
  s.setModified(7, true);
  EXPECT_EQ(s.cell(0).value, ds::kAttrModified);
  s.setModified(7, false);
  EXPECT_EQ(s.cell(0).value, 0);
}

TEST(Screen, EraseUnprotectedNullsInputAndKeepsProtectedText) {
  Screen s(1, 10);
  s.cell(0).setAttribute(ds::kAttrProtected | ds::kAttrModified);
  s.cell(1).setChar(0xC1);
  s.cell(4).setAttribute(ds::kAttrModified);  // unprotected, wraps to 4..9
  s.cell(5).setChar(0xC2);
  s.cell(5).ext.highlight = 0xF2;
  s.setCursor(6);
  s.eraseUnprotected();
  EXPECT_EQ(s.cell(1).value, 0xC1);
  EXPECT_EQ(s.cell(0).value, ds::kAttrProtected | ds::kAttrModified);  // protected MDT kept
  EXPECT_EQ(s.cell(5).value, 0);
  EXPECT_EQ(s.cell(5).ext, ExtendedAttributes{});
  // The attribute keeps its place but loses the modified bit, which leaves 0.
  EXPECT_EQ(s.cell(4).value, 0);
  EXPECT_EQ(s.cursor(), 6);
}

TEST(Screen, EraseUnprotectedClearsAnUnformattedScreen) {
  Screen s(1, 10);
  s.cell(3).setChar(0xC1);
  s.setCursor(7);
  s.eraseUnprotected();
  EXPECT_EQ(s, Screen(1, 10));
}

}  // namespace
}  // namespace tn3270
