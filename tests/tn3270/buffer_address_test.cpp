/*
 * Checks the 12-, 14- and 16-bit forms of a two-byte buffer address in both directions, and the
 * choice of form for a given screen size. The top two bits of the first byte tell the 12-bit form
 * from the 14-bit one, while the 16-bit form uses them for the address and needs a decoder of its
 * own.
 */
#include "tn3270/buffer_address.h"

#include <gtest/gtest.h>

namespace tn3270 {
namespace {

struct AddressCase {
  uint16_t address;
  AddressMode mode;
  uint8_t first;
  uint8_t second;
};

class BufferAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(BufferAddressTest, EncodesAndDecodes) {
  const AddressCase& c = GetParam();
  auto bytes = encodeAddress(c.address, c.mode);
  EXPECT_EQ(bytes[0], c.first);
  EXPECT_EQ(bytes[1], c.second);
  // Read by decodeAddress, AB CD would pass for a 12-bit address: 0x2B * 64 + 0x0D = 2765.
  uint16_t back = c.mode == AddressMode::Binary16 ? decodeAddress16(c.first, c.second)
                                                  : decodeAddress(c.first, c.second);
  EXPECT_EQ(back, c.address);
}

// In the 12-bit form each byte carries six bits: 81 is 1 * 64 + 17, sent as the codes for 1 and
// 17, C1 and D1.
INSTANTIATE_TEST_SUITE_P(
    KnownForms, BufferAddressTest,
    testing::Values(AddressCase{0, AddressMode::Coded12, 0x40, 0x40},
                    AddressCase{81, AddressMode::Coded12, 0xC1, 0xD1},    // row 1 col 1 of 80
                    AddressCase{1919, AddressMode::Coded12, 0x5D, 0x7F},  // last cell of 24x80
                    AddressCase{4095, AddressMode::Coded12, 0x7F, 0x7F},
                    AddressCase{9919, AddressMode::Binary14, 0x26, 0xBF},  // last cell of 62x160
                    AddressCase{16383, AddressMode::Binary14, 0x3F, 0xFF},
                    AddressCase{0xABCD, AddressMode::Binary16, 0xAB, 0xCD}));

TEST(BufferAddress, EveryTwelveBitAddressRoundTrips) {
  for (uint16_t a = 0; a < 4096; ++a) {
    auto bytes = encodeAddress(a, AddressMode::Coded12);
    ASSERT_NE(bytes[0] & 0xC0, 0) << a;  // never mistaken for the 14-bit form
    ASSERT_EQ(decodeAddress(bytes[0], bytes[1]), a);
  }
}

TEST(BufferAddress, ReservedTopBitsDecodeAsTwelveBit) {
  // Top bits 10 still leave six bits in each byte: 1 * 64 + 1 = 65.
  EXPECT_EQ(decodeAddress(0x81, 0x81), 65);
}

TEST(BufferAddress, InboundModeFollowsScreenSize) {
  EXPECT_EQ(inboundAddressMode(1920), AddressMode::Coded12);
  // With 4096 cells the last address is 4095, which just fits twelve bits; the 4564 cells below
  // don't.
  EXPECT_EQ(inboundAddressMode(4096), AddressMode::Coded12);
  EXPECT_EQ(inboundAddressMode(27 * 132 + 1000), AddressMode::Binary14);
}

}  // namespace
}  // namespace tn3270
