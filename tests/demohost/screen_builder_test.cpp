/*
 * Checks the raw bytes ScreenBuilder appends for 3270 orders, mostly through a table of single
 * calls. A builder starts with the command and the write control character, and bytes() returns
 * them with whatever the calls added. Attribute values and twelve-bit addresses are turned into
 * graphic code bytes, while Binary14 addresses go out as plain sixteen-bit numbers. In text and
 * fill, bytes that could be read as orders become blanks.
 */
#include "demohost/screen_builder.h"

#include <functional>

#include <gtest/gtest.h>

#include "demohost/ds_codes.h"
#include "tests/support/hex.h"

namespace demohost {
namespace {

using tn3270::AddressMode;
using tn3270::test::hex;
using tn3270::test::toHex;

struct OrderCase {
  const char* name;
  AddressMode mode;
  std::function<void(ScreenBuilder&)> write;
  const char* bytes;  // after the command and WCC
};

class OrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(OrderTest, WritesTheOrderBytes) {
  const OrderCase& c = GetParam();
  ScreenBuilder b(ds::kWrite, 0xC2, c.mode);
  c.write(b);
  // These two bytes must match the kWrite command and the 0xC2 given to the constructor; a table
  // row lists only what its own call appends.
  std::vector<uint8_t> expected = hex("F1 C2");
  auto rest = hex(c.bytes);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(toHex(b.bytes()), toHex(expected));
}

// Start field extended sends these two pairs after a C0 pair for the basic attribute, so its count
// is 3. Modify field sends only the pairs it is given, so its count is 2.
const ExtendedAttribute kRedReverse[] = {{ds::kXaForeground, 0xF2}, {ds::kXaHighlight, 0xF2}};

// Twelve-bit addresses split into six-bit halves: 81 is 1 * 64 + 17, giving C1 D1, and 1919 is 29
// * 64 + 63, giving 5D 7F. Attribute bits combine before they are coded: intensified 08 with
// modified 01 is 09, which becomes C9.
INSTANTIATE_TEST_SUITE_P(
    EveryOrder, OrderTest,
    testing::Values(
        OrderCase{"SbaCoded", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.setBufferAddress(81); }, "11 C1 D1"},
        OrderCase{"SbaLastOf24x80", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.setBufferAddress(1919); }, "11 5D 7F"},
        OrderCase{"SbaBinary14", AddressMode::Binary14,
                  [](ScreenBuilder& b) { b.setBufferAddress(9919); }, "11 26 BF"},
        OrderCase{"SfProtected", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.startField(ds::kAttrProtected); }, "1D 60"},
        OrderCase{"SfUnprotected", AddressMode::Coded12, [](ScreenBuilder& b) { b.startField(0); },
                  "1D 40"},
        OrderCase{"SfNonDisplay", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.startField(ds::kAttrNonDisplay); }, "1D 4C"},
        OrderCase{"SfIntensifiedMdt", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.startField(ds::kAttrIntensified | ds::kAttrModified); },
                  "1D C9"},
        OrderCase{"SfAutoskip", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.startField(ds::kAttrProtected | ds::kAttrNumeric); },
                  "1D F0"},
        OrderCase{"SfNumeric", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.startField(ds::kAttrNumeric); }, "1D 50"},
        OrderCase{"Sfe", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.startFieldExtended(ds::kAttrProtected, kRedReverse); },
                  "29 03 C0 60 42 F2 41 F2"},
        OrderCase{"Sa", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.setAttribute(ds::kXaForeground, 0xF6); }, "28 42 F6"},
        OrderCase{"MfKeepsNonBasicValues", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.modifyField(kRedReverse); }, "2C 02 42 F2 41 F2"},
        OrderCase{
            "MfBasicInGraphicForm", AddressMode::Coded12,
            [](ScreenBuilder& b) {
              // The value of a basic attribute is coded, 08 to C8, whereas colour and highlight
              // values such as F2 pass unchanged.
              const ExtendedAttribute basic[] = {{ds::kXaFieldAttribute, ds::kAttrIntensified}};
              b.modifyField(basic);
            },
            "2C 01 C0 C8"},
        OrderCase{"Ic", AddressMode::Coded12, [](ScreenBuilder& b) { b.insertCursor(); }, "13"},
        OrderCase{"RaCoded", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.repeatToAddress(160, 0x60); }, "3C C2 60 60"},
        OrderCase{"RaBinary14", AddressMode::Binary14,
                  [](ScreenBuilder& b) { b.repeatToAddress(5000, 0x60); }, "3C 13 88 60"},
        OrderCase{"RaControlCharacterBecomesBlank", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.repeatToAddress(0, 0x11); }, "3C 40 40 40"},
        OrderCase{"EuaCoded", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.eraseUnprotectedToAddress(1919); }, "12 5D 7F"},
        OrderCase{"TextKeepsGraphics", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.text(hex("C1 40 FE")); }, "C1 40 FE"},
        OrderCase{"TextCannotCarryOrders", AddressMode::Coded12,
                  [](ScreenBuilder& b) { b.text(hex("11 1D 13 00 C1")); }, "40 40 40 40 C1"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ScreenBuilder, CommandAndWccLeadTheRecord) {
  ScreenBuilder b(ds::kEraseWriteAlternate, 0xC3, AddressMode::Coded12);
  EXPECT_EQ(toHex(b.bytes()), "7E C3");
}

TEST(ScreenBuilder, ReadPartitionQueryIsTheQueryStructuredField) {
  // The length 00 05 counts itself and the three bytes after it, but not the leading F3 command.
  EXPECT_EQ(toHex(readPartitionQuery()), "F3 00 05 01 FF 02");
}

TEST(ScreenBuilder, AttributeBitsTakeTheirGraphicForm) {
  // Each of the 64 attribute values turns into a code byte whose low six bits are the value.
  for (uint8_t a = 0; a < 64; ++a) {
    // In hex, 20 becomes 60 but 30 becomes F0: the top two bits depend on the value, so adding one
    // constant would not give the code.
    uint8_t g = graphicAttribute(a);
    EXPECT_EQ(g & 0x3F, a);
    EXPECT_GE(g, 0x40);
  }
}

}  // namespace
}  // namespace demohost
