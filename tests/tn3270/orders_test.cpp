#include "tn3270/orders.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/hex.h"

namespace tn3270 {
namespace {

using test::hex;

std::string hexOf(std::span<const uint8_t> bytes) {
  std::string s;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += (s.empty() ? "" : " ") + std::string(buf);
  }
  return s;
}

// The orders in a compact form: NAME(fields), one after another.
std::string walk(std::span<const uint8_t> bytes, OrderSet set) {
  OrderReader in(bytes, set);
  Order o;
  std::string out;
  while (in.next(o)) {
    out += out.empty() ? "" : " ";
    out += orderName(o.kind);
    switch (o.kind) {
      case OrderKind::Text:
      case OrderKind::StartFieldExtended:
      case OrderKind::ModifyField:
        out += "(" + hexOf(o.bytes) + ")";
        break;
      case OrderKind::SetBufferAddress:
      case OrderKind::EraseUnprotectedToAddress:
        out += "(" + std::to_string(o.address) + ")";
        break;
      case OrderKind::RepeatToAddress:
        out += "(" + std::to_string(o.address) + (o.alternate ? ",GE " : ",") +
               hexOf(std::span(&o.value, 1)) + ")";
        break;
      case OrderKind::StartField:
      case OrderKind::GraphicEscape:
        out += "(" + hexOf(std::span(&o.value, 1)) + ")";
        break;
      case OrderKind::SetAttribute:
        out += "(" + hexOf(std::span(&o.value, 1)) + "=" + hexOf(std::span(&o.setting, 1)) + ")";
        break;
      case OrderKind::InsertCursor:
      case OrderKind::ProgramTab:
        break;
    }
  }
  if (in.cutOff())
    out += std::string(out.empty() ? "" : " ") + "cut off in " + orderName(*in.cutOff());
  return out;
}

struct WalkCase {
  const char* name;
  OrderSet set;
  const char* bytes;
  const char* expected;
};

class OrderWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(OrderWalk, GivesTheOrdersOfItsGrammar) {
  EXPECT_EQ(walk(hex(GetParam().bytes), GetParam().set), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Grammars, OrderWalk,
    testing::Values(
        WalkCase{"EveryWriteOrder", kWriteOrders,
                 "11 40 45 C1 C2 1D 60 29 02 C0 60 42 F2 3C 40 4A 08 AD 3C 40 4B 5C 28 42 F2 2C 01 "
                 "C0 40 13 05 12 40 43 08 AD 00 15",
                 "SBA(5) text(C1 C2) SF(60) SFE(C0 60 42 F2) RA(10,GE AD) RA(11,5C) SA(42=F2) "
                 "MF(C0 40) IC PT EUA(3) GE(AD) text(00 15)"},
        WalkCase{"FourteenBitAddress", kWriteOrders, "11 13 88", "SBA(5000)"},
        WalkCase{"NoPairs", kWriteOrders, "29 00 2C 00", "SFE() MF()"},
        WalkCase{"SscpLuTextKnowsOnlyTheCursorOrders", kSscpLuOrders, "C1 1D 60 11 40 40 13 08 C2",
                 "text(C1 1D 60) SBA(0) IC text(08 C2)"},
        WalkCase{"ReadModifiedKnowsOnlySba", kReadModifiedOrders, "11 40 41 C1 1D 13 11 40 45",
                 "SBA(1) text(C1 1D 13) SBA(5)"},
        WalkCase{"ReadBufferKnowsAttributeOrders", kReadBufferOrders,
                 "1D 60 C1 11 40 29 01 C0 40 28 42 F2 C2",
                 "SF(60) text(C1 11 40) SFE(C0 40) SA(42=F2) text(C2)"},
        WalkCase{"SbaCutOff", kWriteOrders, "C1 11 40", "text(C1) cut off in SBA"},
        WalkCase{"SfeCountCutOff", kWriteOrders, "29", "cut off in SFE"},
        WalkCase{"SfePairsCutOff", kWriteOrders, "C1 29 02 C0 60 42", "text(C1) cut off in SFE"},
        WalkCase{"RaCharacterCutOff", kWriteOrders, "3C 40 40", "cut off in RA"},
        WalkCase{"RaGeCharacterCutOff", kWriteOrders, "3C 40 40 08", "cut off in RA"},
        WalkCase{"SaCutOff", kWriteOrders, "28 42", "cut off in SA"},
        WalkCase{"GeCutOff", kWriteOrders, "C1 08", "text(C1) cut off in GE"}),
    [](const testing::TestParamInfo<WalkCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace tn3270
