// UTF-8 both ways: each length's first and last character, and the malformed forms a decoder
// must refuse (stray continuation bytes, bad leads, overlong forms, surrogates, values past
// U+10FFFF, broken and cut sequences), with how many bytes each takes.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Utf8Status;

struct Encoded {
  char32_t character;
  std::string bytes;
};

class Utf8Encode : public testing::TestWithParam<Encoded> {};

TEST_P(Utf8Encode, GivesTheBytes) {
  std::string out = "x";
  platform::appendUtf8(out, GetParam().character);
  EXPECT_EQ(out, "x" + GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Utf8Encode,
    testing::Values(Encoded{U'\0', std::string(1, '\0')}, Encoded{U'A', "A"}, Encoded{0x7F, "\x7F"},
                    Encoded{0x80, "\xC2\x80"}, Encoded{U'é', "\xC3\xA9"},
                    Encoded{0x7FF, "\xDF\xBF"}, Encoded{0x800, "\xE0\xA0\x80"},
                    Encoded{U'€', "\xE2\x82\xAC"}, Encoded{0xFFFF, "\xEF\xBF\xBF"},
                    Encoded{0x10000, "\xF0\x90\x80\x80"}, Encoded{0x10FFFF, "\xF4\x8F\xBF\xBF"},
                    Encoded{0x110000, ""}, Encoded{0xFFFFFFFF, ""}));

struct Decoded {
  const char* name;
  std::string bytes;
  Utf8Status status;
  char32_t character;  // when Whole
  std::size_t length;
  friend void PrintTo(const Decoded& d, std::ostream* os) { *os << d.name; }
};

class Utf8Decode : public testing::TestWithParam<Decoded> {};

TEST_P(Utf8Decode, TakesTheFirstCharacter) {
  const Decoded& d = GetParam();
  platform::Utf8Char got = platform::nextUtf8(d.bytes);
  EXPECT_EQ(got.status, d.status);
  if (d.status == Utf8Status::Whole) {
    EXPECT_EQ(got.character, d.character);
  }
  EXPECT_EQ(got.length, d.length);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Decode,
    testing::Values(Decoded{"nul", std::string(1, '\0'), Utf8Status::Whole, 0, 1},
                    Decoded{"ascii", "AB", Utf8Status::Whole, U'A', 1},
                    Decoded{"two", "\xC3\xA9z", Utf8Status::Whole, U'é', 2},
                    Decoded{"lowest two", "\xC2\x80", Utf8Status::Whole, 0x80, 2},
                    Decoded{"lowest three", "\xE0\xA0\x80", Utf8Status::Whole, 0x800, 3},
                    Decoded{"three", "\xE2\x82\xAC", Utf8Status::Whole, U'€', 3},
                    Decoded{"before surrogates", "\xED\x9F\xBF", Utf8Status::Whole, 0xD7FF, 3},
                    Decoded{"after surrogates", "\xEE\x80\x80", Utf8Status::Whole, 0xE000, 3},
                    Decoded{"lowest four", "\xF0\x90\x80\x80", Utf8Status::Whole, 0x10000, 4},
                    Decoded{"highest", "\xF4\x8F\xBF\xBF", Utf8Status::Whole, 0x10FFFF, 4},
                    Decoded{"continuation byte",
                            "\x80"
                            "A",
                            Utf8Status::Broken, 0, 1},
                    Decoded{"last continuation byte", "\xBF", Utf8Status::Broken, 0, 1},
                    Decoded{"lead C0", "\xC0\x80", Utf8Status::Broken, 0, 1},
                    Decoded{"lead C1", "\xC1\xBF", Utf8Status::Broken, 0, 1},
                    Decoded{"lead F5", "\xF5\x80\x80\x80", Utf8Status::Broken, 0, 1},
                    Decoded{"lead FF", "\xFF", Utf8Status::Broken, 0, 1},
                    Decoded{"overlong three", "\xE0\x80\xAF", Utf8Status::Broken, 0, 1},
                    Decoded{"overlong three, highest", "\xE0\x9F\xBF", Utf8Status::Broken, 0, 1},
                    Decoded{"overlong four", "\xF0\x8F\xBF\xBF", Utf8Status::Broken, 0, 1},
                    Decoded{"first surrogate", "\xED\xA0\x80", Utf8Status::Broken, 0, 1},
                    Decoded{"last surrogate", "\xED\xBF\xBF", Utf8Status::Broken, 0, 1},
                    Decoded{"past U+10FFFF", "\xF4\x90\x80\x80", Utf8Status::Broken, 0, 1},
                    Decoded{"second byte not a continuation",
                            "\xC3"
                            "A",
                            Utf8Status::Broken, 0, 1},
                    Decoded{"third byte not a continuation",
                            "\xE2\x82"
                            "A",
                            Utf8Status::Broken, 0, 2},
                    Decoded{"fourth byte a lead", "\xF0\x9F\x98\xC3", Utf8Status::Broken, 0, 3},
                    Decoded{"cut after the lead", "\xC3", Utf8Status::Cut, 0, 1},
                    Decoded{"cut three", "\xE2\x82", Utf8Status::Cut, 0, 2},
                    Decoded{"cut four", "\xF0\x9F\x98", Utf8Status::Cut, 0, 3},
                    Decoded{"cut with a bad second byte", "\xE0\x80", Utf8Status::Broken, 0, 1}));

}  // namespace
