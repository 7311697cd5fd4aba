#include "ehllapi/data_expansion.h"

#include <gtest/gtest.h>

#include <string>

using ehllapi::expandDataString;
using ehllapi::kExpansionCapacity;
using ehllapi::readHexNumber;

namespace {

std::string expand(std::string_view data, std::string_view parameter = "") {
  char out[kExpansionCapacity];
  const ehllapi::DataExpansion e = expandDataString(data, parameter, out);
  EXPECT_FALSE(e.tooLong) << data;
  return std::string(out, e.length);
}

TEST(DataExpansion, EscapesGiveTheirBytesLeastSignificantFirst) {
  EXPECT_EQ(expand("\\s4142\\"), "\x42\x41");
  EXPECT_EQ(expand("\\l1\\"), std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(expand("\\c41\\"), "A");
  EXPECT_EQ(expand("\\s12345\\"), "\x45\x23") << "low 16 bits";
  EXPECT_EQ(expand("\\c0\\"), std::string(1, '\0'));
  EXPECT_EQ(expand("x\\c41 ignored text\\y"), "xAy") << "the rest up to the backslash is ignored";
  EXPECT_EQ(expand("\\c\\"), std::string(1, '\0')) << "no digits reads as 0";
  EXPECT_EQ(expand("\\s-1\\"), "\xff\xff");
  EXPECT_EQ(expand("\\l0x7fffffff\\"), "\xff\xff\xff\x7f");
  EXPECT_EQ(expand("\\lFFFFFFFF\\"), "\xff\xff\xff\x7f")
      << "a signed 32-bit conversion stops at its maximum";
  EXPECT_EQ(expand("\\c 2a\\"), "*") << "leading white space";
}

TEST(DataExpansion, OtherBackslashesAreOrdinaryCharacters) {
  EXPECT_EQ(expand("a\\b"), "a\\b");
  EXPECT_EQ(expand("\\S41\\"), "\\S41\\");
  EXPECT_EQ(expand("end\\"), "end\\");
  EXPECT_EQ(expand("\\s41"), "\\s41") << "no closing backslash: no escape";
}

TEST(DataExpansion, TheTokenStandsForTheProtectedParameterOnce) {
  EXPECT_EQ(expand("$INP$"), "");
  EXPECT_EQ(expand("u=$INP$;", "abc"), "u=abc;");
  EXPECT_EQ(expand("$INP$", "$INP$\\c41\\"), "$INP$\\c41\\")
      << "the inserted text is not scanned again";
  EXPECT_EQ(expand("$inp$", "abc"), "$inp$");
  EXPECT_EQ(expand("$INP", "abc"), "$INP");
}

TEST(DataExpansion, NeverWritesPastTheExpansionBuffer) {
  char out[kExpansionCapacity];
  EXPECT_FALSE(expandDataString(std::string(255, 'x'), "", out).tooLong);
  EXPECT_TRUE(expandDataString(std::string(256, 'x'), "", out).tooLong);
  EXPECT_TRUE(expandDataString("$INP$$INP$", std::string(200, 'p'), out).tooLong);
  EXPECT_TRUE(expandDataString(std::string(254, 'x') + "\\s1\\", "", out).tooLong);
}

TEST(HexNumbers, ReadAsASigned32BitConversion) {
  EXPECT_EQ(readHexNumber("ff"), 0xffu);
  EXPECT_EQ(readHexNumber("0X1F"), 0x1fu);
  EXPECT_EQ(readHexNumber("0x"), 0u);
  EXPECT_EQ(readHexNumber("+10"), 0x10u);
  EXPECT_EQ(readHexNumber("-80000000"), 0x80000000u);
  EXPECT_EQ(readHexNumber("-80000001"), 0x80000000u);
  EXPECT_EQ(readHexNumber("123456789abcdef"), 0x7fffffffu);
  EXPECT_EQ(readHexNumber("zz"), 0u);
}

}  // namespace
