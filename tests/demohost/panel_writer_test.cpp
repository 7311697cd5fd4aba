/*
 * Compares the exact data stream that writePanel, writeUpdate and writeRestore give for small
 * panels and updates. The Display passed in decides the command, the address form and whether
 * colour and highlighting are sent; a default one is 24x80 without extended attributes. The
 * comparison is on toHex text, where single spaces separate the bytes, so the later pieces of a
 * split literal begin with a space.
 */
#include "demohost/panel_writer.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace demohost {
namespace {

using tn3270::test::toHex;

const tn3270::CodePage& cp() {
  return tn3270::defaultCodePage();
}

PanelField text(uint16_t row, uint16_t column, std::string s) {
  PanelField f;
  f.row = row;
  f.column = column;
  f.text = std::move(s);
  return f;
}

PanelField input(uint16_t row, uint16_t column, uint16_t length) {
  PanelField f;
  f.row = row;
  f.column = column;
  f.input = true;
  f.length = length;
  f.colour = Colour::Green;
  return f;
}

TEST(PanelWriter, BaseTerminalGetsEraseWriteAndPlainFields) {
  Panel p;
  // The input's attribute takes address 80 and its three positions 81 to 83, so the closing stop
  // lands on 80 + 1 + 3 = 84. The text field gets no stop.
  p.fields = {text(0, 0, "AB"), input(1, 0, 3)};
  p.cursorRow = 1;
  p.cursorColumn = 1;
  Display d;  // 24x80, no extended data stream: the colour is not sent
  EXPECT_EQ(toHex(writePanel(p, d, cp())),
            "F5 C3"
            " 11 40 40 1D 60 C1 C2"  // protected "AB" at 0
            " 11 C1 50 1D 40"        // input at 80
            " 11 C1 D4 1D F0"        // autoskip stop at 84 closes it
            " 11 C1 D1 13");         // cursor at 81
}

TEST(PanelWriter, ExtendedColourTerminalGetsSfeAndAlternateSize) {
  Panel p;
  p.fields = {input(42, 0, 79)};  // last row of 43: the field wraps to the stop at 0
  Display d;
  d.rows = 43;
  d.alternate = d.extended = d.colour = true;
  EXPECT_EQ(toHex(writePanel(p, d, cp())),
            "7E C3"
            " 11 F4 60 29 02 C0 40 42 F4"  // 3360: SFE unprotected, green
            " 11 40 40 1D F0"              // the stop wraps to address 0
            " 11 40 40 13");
}

TEST(PanelWriter, LargeScreensUseFourteenBitAddresses) {
  Panel p;
  // Row 61 of 160 columns starts at 9760, hex 2620, beyond the 4095 that twelve bits can hold. The
  // cursor address 0 goes out as 00 00 in the same form.
  p.fields = {text(61, 0, "Z")};
  Display d;
  d.rows = 62;
  d.columns = 160;
  d.alternate = true;
  EXPECT_EQ(toHex(writePanel(p, d, cp())), "7E C3 11 26 20 1D 60 E9 11 00 00 13");
}

TEST(PanelWriter, AccentUsesSetAttributeOnlyWithColour) {
  PanelField f = text(0, 0, "ABCD");
  f.accent = Accent{1, 2, Colour::Yellow};
  Panel p;
  p.fields = {f};
  Display mono;
  Display colour;
  colour.extended = colour.colour = true;
  EXPECT_EQ(toHex(writePanel(p, mono, cp())), "F5 C3 11 40 40 1D 60 C1 C2 C3 C4 11 40 40 13");
  EXPECT_EQ(toHex(writePanel(p, colour, cp())),
            "F5 C3 11 40 40 1D 60 C1 28 42 F6 C2 C3 28 00 00 C4 11 40 40 13");
}

TEST(PanelWriter, FillRepeatsToTheEndOfTheField) {
  PanelField rule = text(1, 0, {});
  rule.fill = '-';
  // The attribute sits at 80, so 79 dashes cover 81 to 159 and the repeat names 160, the first
  // address it leaves alone.
  rule.length = 79;
  Panel p;
  p.fields = {rule};
  EXPECT_EQ(toHex(writePanel(p, Display{}, cp())), "F5 C3 11 C1 50 1D 60 3C C2 60 60 11 40 40 13");
}

TEST(PanelWriter, FieldsOffTheScreenAreLeftOut) {
  Panel p;
  // Column 90 needs its own check: 0 * 80 + 90 is a valid address and would put the text on row 1.
  p.fields = {text(30, 0, "X"), text(0, 90, "Y")};
  EXPECT_EQ(toHex(writePanel(p, Display{}, cp())), "F5 C3 11 40 40 13");
}

TEST(PanelWriter, UpdatePadsMarksErasesAndKeepsTheMdts) {
  // An update starts with C2 where a panel has C3, so the terminal does not reset the modified
  // data tags.
  PanelUpdate u;
  PanelField message = text(22, 0, "HI");
  message.length = 4;
  u.fields = {message};
  u.marks = {FieldMark{6, 21, Colour::Red, Highlight::Reverse}};
  u.eraseFrom = 81;
  u.eraseTo = 100;
  u.cursorRow = 6;
  u.cursorColumn = 22;
  Display d;
  d.extended = d.colour = d.highlighting = true;
  EXPECT_EQ(toHex(writeUpdate(u, d, cp())),
            "F1 C2"
            " 11 5B 60 1D 60 C8 C9 40 40"  // 1760: message padded to 4
            " 11 C7 F5 2C 02 42 F2 41 F2"  // MF on the attribute at 501
            " 11 C1 D1 12 C1 E4"           // EUA from 81 to 100
            " 11 C7 F6 13");
  Display base;
  // Without extended attributes the mark is dropped together with its address, while the padding
  // and the erase stay the same.
  EXPECT_EQ(toHex(writeUpdate(u, base, cp())),
            "F1 C2 11 5B 60 1D 60 C8 C9 40 40 11 C1 D1 12 C1 E4 11 C7 F6 13");
}

TEST(PanelWriter, RestoreOnlyUnlocks) {
  EXPECT_EQ(toHex(writeRestore()), "F1 C2");
}

}  // namespace
}  // namespace demohost
