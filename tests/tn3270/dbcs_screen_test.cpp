// The screen model on a double-byte page: where the double-byte characters lie, and typing
// and editing in and around them. The keyboard cases are what s3270 4.1 does with
// -codepage cp930 on the same screen, step for step.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/hex.h"
#include "tn3270/dbcs_layout.h"
#include "tn3270/keyboard.h"
#include "tn3270/outbound.h"

namespace tn3270 {
namespace {

using test::hex;

std::string shapesOf(const std::vector<CellShape>& shapes, uint16_t from, uint16_t count) {
  std::string out;
  for (uint16_t a = from; a < from + count; ++a) out += "s<>LR"[static_cast<int>(shapes[a])];
  return out;
}

struct LayoutCase {
  const char* name;
  const char* write;  // an Erase/Write after the command byte
  uint16_t from;
  const char* shapes;  // s single, < SO, > SI, L and R the halves
};

class DbcsLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(DbcsLayoutTest, FindsTheHalves) {
  Terminal t;
  t.codePage = findCodePage("930");
  ASSERT_EQ(applyOutbound(hex(std::string("F5 ") + GetParam().write), t).verdict, Verdict::Ok);
  std::string got = shapesOf(dbcsLayout(t.screen), GetParam().from,
                             static_cast<uint16_t>(std::string(GetParam().shapes).size()));
  EXPECT_EQ(got, GetParam().shapes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbcsLayoutTest,
    testing::Values(
        LayoutCase{"ShiftOutRun", "C3 11 40 40 1D 40 C1 0E 45 62 45 66 0F C2", 0, "ss<LRLR>s"},
        LayoutCase{"EmptyRun", "C3 11 40 40 1D 40 0E 0F C1", 0, "s<>s"},
        // A field attribute ends the run; the half left before it is no character.
        LayoutCase{"FieldEndsTheRun", "C3 11 40 40 1D 40 0E 45 62 45 1D 40 C1 0E", 0, "s<LRsss"},
        // A character goes on from the last column into the next row.
        LayoutCase{"AcrossARowEnd", "C3 11 40 40 1D 40 11 C1 4C 0E 45 62 45 66 48 E7 0F", 76,
                   "<LRLRLR>"},
        LayoutCase{"DoubleByteField", "C3 11 40 40 29 02 C0 40 43 F8 45 62 45 66 1D 40 45 62", 0,
                   "sLRLRss"},
        LayoutCase{"CharacterSetAttribute", "C3 11 40 40 1D 40 C1 28 43 F8 45 62 28 43 00 C2", 0,
                   "ssLRs"},
        LayoutCase{"UnformattedScreen", "C3 C1 0E 45 62 0F C2", 0, "s<LR>s"}),
    [](const testing::TestParamInfo<LayoutCase>& i) { return i.param.name; });

TEST(DbcsLayout, ShownCharacters) {
  Terminal t;
  t.codePage = findCodePage("930");
  ASSERT_EQ(applyOutbound(hex("F5 C3 11 40 40 1D 40 C1 0E 45 62 00 00 0F"), t).verdict,
            Verdict::Ok);
  std::vector<CellShape> shapes = dbcsLayout(t.screen);
  std::u32string row;
  for (uint16_t a = 0; a < 8; ++a) row += shownAt(t.screen, *t.codePage, shapes, a);
  EXPECT_EQ(row, U" A \u65E5   ");
}

// The field: a blank at 0, the attribute at 1, then A B SO (4) 日 (5-6) 本 (7-8) SI (9) C (10)
// and a null (11) before the protected field at 12.
struct EditCase {
  const char* name;
  uint16_t cursor;
  const char* steps;  // x: the letter; a 4-digit code: that double byte; or a key name
  const char* field;  // the field's bytes without its nulls, as Read Modified sends them;
                      // empty when the last step is refused
  uint16_t cursorAfter;
};

class DbcsEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(DbcsEditTest, AsS3270Does) {
  Terminal t;
  t.codePage = findCodePage("930");
  ASSERT_EQ(
      applyOutbound(hex("F5 C3 11 40 40 40 1D 40 C1 C2 0E 45 62 45 66 0F C3 11 40 4C 1D 60"), t)
          .verdict,
      Verdict::Ok);
  Oia oia;
  oia.lock = Lock::None;
  t.screen.setCursor(GetParam().cursor);
  std::istringstream steps(GetParam().steps);
  std::string step;
  KeyOutcome k;
  while (steps >> step) {
    if (step == "x") {
      k = typeChar(t, oia, 'x');
    } else if (step.size() == 4 && isxdigit(step[0])) {
      k = typeDoubleByte(t, oia, static_cast<uint16_t>(std::stoul(step, nullptr, 16)));
    } else {
      std::optional<Key> key = step == "Delete"      ? Key::Delete
                               : step == "Insert"    ? Key::Insert
                               : step == "Left"      ? Key::Left
                               : step == "Right"     ? Key::Right
                               : step == "BackSpace" ? Key::Backspace
                                                     : std::optional<Key>{};
      ASSERT_TRUE(key) << step;
      k = pressKey(t, oia, *key);
    }
  }
  if (std::string(GetParam().field).empty()) {
    EXPECT_EQ(k.status, InputStatus::Inhibited);
    return;
  }
  ASSERT_EQ(k.status, InputStatus::Ok);
  std::string field;
  char buf[3];
  for (uint16_t a = 2; a < 12; ++a) {
    if (t.screen.cell(a).value == 0) continue;
    snprintf(buf, sizeof buf, "%02X", t.screen.cell(a).value);
    field += buf;
  }
  EXPECT_EQ(field, GetParam().field);
  EXPECT_EQ(t.screen.cursor(), GetParam().cursorAfter);
}

// In a field whose input control is 01 the terminal creates SO and SI round what is typed;
// elsewhere it does not.
TEST(DbcsEdit, NewRunsOnlyWhereTheFieldLetsThemBeCreated) {
  for (bool creates : {true, false}) {
    Terminal t;
    t.codePage = findCodePage("930");
    std::string field = creates ? "29 02 C0 40 FE 01" : "1D 40";
    ASSERT_EQ(applyOutbound(hex("F5 C3 11 40 40 " + field + " C1 C2 11 40 4C 1D 60"), t).verdict,
              Verdict::Ok);
    Oia oia;
    oia.lock = Lock::None;
    t.screen.setCursor(4);
    KeyOutcome k = typeDoubleByte(t, oia, 0x4562);
    if (!creates) {
      EXPECT_EQ(k.status, InputStatus::Inhibited);
      continue;
    }
    EXPECT_EQ(typeDoubleByte(t, oia, 0x4566).status, InputStatus::Ok);
    EXPECT_EQ(typeChar(t, oia, 'x').status, InputStatus::Ok);
    // As s3270: SO at 4, the two characters, SI at 9, x after it; no room for a third.
    std::string got;
    for (uint16_t a = 4; a < 11; ++a) got += std::to_string(t.screen.cell(a).value) + " ";
    EXPECT_EQ(got, "14 69 98 69 102 15 183 ");
    EXPECT_EQ(t.screen.cursor(), 11);
    EXPECT_EQ(typeDoubleByte(t, oia, 0x48E7).status, InputStatus::Inhibited);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbcsEditTest,
    testing::Values(
        // Typing a double-byte character.
        EditCase{"ReplacesTheCharacter", 5, "48E7", "C1C20E48E745660FC3", 7},
        EditCase{"OnTheRightHalfActsOnTheLeft", 6, "48E7", "C1C20E48E745660FC3", 7},
        EditCase{"OnTheSiExtendsTheRun", 9, "48E7", "C1C20E4562456648E70F", 11},
        EditCase{"AfterTheSiExtendsTheRun", 10, "48E7", "C1C20E4562456648E70F", 11},
        EditCase{"OnTheSoIsRefused", 4, "48E7", "", 0},
        EditCase{"OverTheSoIsRefused", 3, "48E7", "", 0},
        EditCase{"NotOverASecondSo", 2, "48E7", "", 0},
        EditCase{"NoRoomAtTheFieldEnd", 11, "48E7", "", 0},
        EditCase{"InsertWithoutTwoNullsIsRefused", 7, "Insert 48E7", "", 0},
        // Typing a single-byte character.
        EditCase{"OverACharacterEndsTheRun", 5, "x", "C1C20E0FB7400E0FC3", 7},
        EditCase{"OverItsRightHalfToo", 6, "x", "C1C20E0FB7400E0FC3", 7},
        EditCase{"OverTheSo", 4, "x", "C1C2B7400E45660FC3", 5},
        EditCase{"OnTheSiGoesAfterIt", 9, "x", "C1C20E456245660FB7", 11},
        EditCase{"InsertedAtTheSo", 4, "Insert x", "C1C2B70E456245660FC3", 5},
        EditCase{"InsertedAtTheFirstCharacter", 6, "Insert x", "C1C2B70E456245660FC3", 6},
        EditCase{"InsertedAtTheSi", 9, "Insert x", "C1C20E456245660FB7C3", 11},
        EditCase{"AfterBackSpaceOntoTheSo", 5, "BackSpace x", "C1C2B7400E45660FC3", 5},
        // Delete and the cursor keys take whole characters.
        EditCase{"DeleteTakesBothHalves", 5, "Delete", "C1C20E45660FC3", 5},
        EditCase{"DeleteOnTheRightHalf", 6, "Delete", "C1C20E45660FC3", 6},
        EditCase{"DeleteOfTheSoIsRefused", 4, "Delete", "", 0},
        EditCase{"DeleteOfTheSiIsRefused", 9, "Delete", "", 0},
        EditCase{"LeftOverACharacter", 7, "Left", "C1C20E456245660FC3", 5},
        EditCase{"LeftFromARightHalf", 8, "Left", "C1C20E456245660FC3", 5},
        EditCase{"RightOverACharacter", 5, "Right", "C1C20E456245660FC3", 7},
        EditCase{"BackSpaceOverACharacter", 7, "BackSpace", "C1C20E456245660FC3", 5}),
    [](const testing::TestParamInfo<EditCase>& i) { return i.param.name; });

}  // namespace
}  // namespace tn3270
