// The code page tables against glibc's iconv, which they were generated from: every single
// byte of every page, and every double byte of the double-byte pages, both ways.
#include "tn3270/dbcs_set.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "tn3270/codepage.h"
#include "tn3270/dbcs_pc_encoding.h"

namespace tn3270 {
namespace {

constexpr uint16_t kDoubleBytePages[] = {930, 939, 1390, 1399, 935, 1388, 937, 933, 1364};
constexpr uint16_t kSingleBytePages[] = {
    37,   273,  277,  278,  280,  284, 285,  297, 500,  871, 1047, 1140, 1141, 1142, 1143, 1144,
    1145, 1146, 1147, 1148, 1149, 870, 1153, 875, 4971, 880, 1025, 1154, 1026, 1155, 424,  12712};

// One iconv conversion, from its initial state each time, its shift state flushed at the end.
class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Nothing when iconv refuses the bytes.
  std::optional<std::string> operator()(const std::string& in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string src = in;
    char out[64];
    char* ip = src.data();
    size_t il = src.size();
    char* op = out;
    size_t ol = sizeof out;
    if (iconv(cd_, &ip, &il, &op, &ol) == size_t(-1) || il != 0) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &op, &ol) == size_t(-1)) return std::nullopt;
    return std::string(out, op);
  }

 private:
  iconv_t cd_;
};

std::u32string fromUtf32(const std::string& bytes) {
  std::u32string out;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    out.push_back(char32_t(uint8_t(bytes[i])) << 24 | char32_t(uint8_t(bytes[i + 1])) << 16 |
                  char32_t(uint8_t(bytes[i + 2])) << 8 | char32_t(uint8_t(bytes[i + 3])));
  }
  return out;
}

std::string toUtf32(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(c >> shift));
  }
  return out;
}

std::string iconvName(uint16_t page) {
  return (page < 100 ? "IBM0" : "IBM") + std::to_string(page);
}

TEST(CodePageTables, EverySingleByteAsIconvReadsIt) {
  std::vector<uint16_t> pages(std::begin(kSingleBytePages), std::end(kSingleBytePages));
  pages.insert(pages.end(), std::begin(kDoubleBytePages), std::end(kDoubleBytePages));
  for (uint16_t number : pages) {
    const CodePage* page = findCodePage(std::to_string(number));
    ASSERT_NE(page, nullptr) << number;
    Iconv decode("UTF-32BE", iconvName(number));
    ASSERT_TRUE(decode.ok()) << number;
    for (int b = 0; b < 256; ++b) {
      std::optional<std::string> out = decode(std::string(1, char(b)));
      std::u32string expected = out ? fromUtf32(*out) : U"";
      std::optional<char32_t> got = page->character(page->local(uint8_t(b)));
      // Controls and the direction marks of the Hebrew pages stand for no character.
      bool control = expected.size() != 1 || expected[0] < 0x20 ||
                     (expected[0] >= 0x7F && expected[0] < 0xA0) || expected[0] == 0x200E ||
                     expected[0] == 0x200F || (expected[0] >= 0x202A && expected[0] <= 0x202E);
      if (control) {
        EXPECT_FALSE(got) << number << " byte " << b;
      } else {
        EXPECT_EQ(got, expected[0]) << number << " byte " << b;
      }
    }
  }
}

TEST(CodePageTables, EveryDoubleByteBothWaysAsIconvHasIt) {
  for (uint16_t number : kDoubleBytePages) {
    const CodePage* page = findCodePage(std::to_string(number));
    ASSERT_NE(page, nullptr) << number;
    const DoubleByteSet* set = page->doubleByteSet();
    ASSERT_NE(set, nullptr) << number;
    Iconv decode("UTF-32BE", iconvName(number));
    Iconv encode(iconvName(number), "UTF-32BE");
    ASSERT_TRUE(decode.ok() && encode.ok()) << number;
    size_t defined = 0;
    for (unsigned lead = kFirstDoubleByte; lead < 0x100; ++lead) {
      for (unsigned trail = kFirstDoubleByte; trail < 0x100; ++trail) {
        uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        std::string shifted{'\x0E', char(lead), char(trail), '\x0F'};
        std::optional<std::string> out = decode(shifted);
        std::u32string expected = out ? fromUtf32(*out) : U"";
        ASSERT_EQ(set->characters(code), expected) << number << " " << std::hex << code;
        if (expected.empty()) continue;
        ++defined;
        std::optional<std::string> back = encode(toUtf32(expected));
        ASSERT_TRUE(back) << number << " " << std::hex << code;
        // iconv writes a few of these characters as a single byte; the way back leaves those.
        std::optional<uint16_t> canonical;
        if (back->size() == 4 && (*back)[0] == '\x0E') {
          canonical = static_cast<uint16_t>(uint8_t((*back)[1]) << 8 | uint8_t((*back)[2]));
        }
        ASSERT_EQ(set->hostOf(expected), canonical) << number << " " << std::hex << code;
      }
    }
    EXPECT_GT(defined, 9000u) << number;
  }
}

TEST(CodePageTables, DoubleBytePagesByNameAndTheirHalves) {
  struct Case {
    const char* name;
    uint16_t number;
    uint16_t sbcsGcsgid, sbcsCpgid, dbcsGcsgid, dbcsCpgid, localSet;
  };
  for (Case c : {Case{"cp930", 930, 1172, 290, 370, 300, 943},
                 Case{"japanese-kana", 930, 1172, 290, 370, 300, 943},
                 Case{"939", 939, 1172, 1027, 370, 300, 943},
                 Case{"japanese-latin", 939, 1172, 1027, 370, 300, 943},
                 Case{"1390", 1390, 1172, 290, 370, 300, 943},
                 Case{"cp1399", 1399, 1172, 1027, 370, 300, 943},
                 Case{"simplified-chinese", 935, 1174, 836, 1080, 837, 1392},
                 Case{"chinese-gb18030", 1388, 1174, 836, 937, 837, 1392},
                 Case{"traditional-chinese", 937, 1175, 37, 935, 835, 950},
                 Case{"korean", 933, 1173, 833, 934, 834, 1363},
                 Case{"1364", 1364, 1173, 833, 934, 834, 1363}}) {
    const CodePage* page = findCodePage(c.name);
    ASSERT_NE(page, nullptr) << c.name;
    EXPECT_EQ(page->number, c.number) << c.name;
    EXPECT_EQ(page->gcsgid, c.sbcsGcsgid) << c.name;
    EXPECT_EQ(page->cpgid, c.sbcsCpgid) << c.name;
    EXPECT_EQ(page->localSet, c.localSet) << c.name;
    ASSERT_NE(page->doubleByteSet(), nullptr) << c.name;
    EXPECT_EQ(page->doubleByteSet()->gcsgid, c.dbcsGcsgid) << c.name;
    EXPECT_EQ(page->doubleByteSet()->cpgid, c.dbcsCpgid) << c.name;
  }
  EXPECT_EQ(defaultCodePage().doubleByteSet(), nullptr);
  EXPECT_EQ(defaultCodePage().cpgid, 37);
  EXPECT_EQ(findCodePage("930")->doubleByteSet()->hostOf(U"\u65E5"), 0x4562);
  EXPECT_EQ(findCodePage("930")->doubleByteSet()->hostOf(U"A\u65E5"), std::nullopt);
}

// What an application sees of a double-byte character: the two bytes of the page's PC
// encoding, and the same two bytes typed give the character back.
TEST(CodePageTables, DoubleBytesAsThePcEncodingHasThem) {
  struct Case {
    const char* page;
    uint16_t code;
    uint8_t lead, trail;
  };
  for (Case c : {Case{"930", 0x4562, 0x93, 0xFA}, Case{"939", 0x4562, 0x93, 0xFA},
                 Case{"935", 0x5BCF, 0xD6, 0xD0}, Case{"1388", 0x5BCF, 0xD6, 0xD0},
                 Case{"937", 0x4C84, 0xA4, 0xA4}, Case{"933", 0xD065, 0xC7, 0xD1}}) {
    const DoubleByteSet* set = findCodePage(c.page)->doubleByteSet();
    std::optional<std::array<uint8_t, 2>> pc = pcBytesOf(*set, c.code);
    ASSERT_TRUE(pc) << c.page;
    EXPECT_EQ((*pc)[0], c.lead) << c.page;
    EXPECT_EQ((*pc)[1], c.trail) << c.page;
    EXPECT_EQ(doubleByteOfPc(*set, c.lead, c.trail), c.code) << c.page;
  }
  EXPECT_EQ(doubleByteOfPc(*findCodePage("930")->doubleByteSet(), 'A', 'B'), std::nullopt);
}

// The host's single-byte characters that the PC encoding's single bytes lack take local bytes
// that start no pair, where the encoding has enough of those: on 930 the yen sign (host 5B)
// before F stays the yen sign, as in the name IND$FILE, and every graphic character of the
// Japanese pages and 937 is read as itself before any byte.
TEST(CodePageTables, SingleByteCharactersStartNoPair) {
  const CodePage& page = *findCodePage("930");
  std::string yenF = {char(page.local(0x5B)), 'F'};
  ASSERT_EQ(page.character(page.local(0x5B)), U'\u00A5');
  EXPECT_EQ(pcPairAt(page, yenF, 0), std::nullopt);
  EXPECT_EQ(pcPairAt(page, "\x93\xfa", 0), 0x4562);
  EXPECT_EQ(pcPairAt(page, "\x93", 0), std::nullopt);
  EXPECT_EQ(pcPairAt(defaultCodePage(), "\x93\xfa", 0), std::nullopt);
  for (const char* name : {"930", "939", "1390", "1399", "937"}) {
    const CodePage& p = *findCodePage(name);
    for (int b = 0x80; b < 0x100; ++b) {
      if (!p.character(uint8_t(b))) continue;
      for (int t = 0x40; t < 0x100; ++t) {
        std::string two = {char(b), char(t)};
        ASSERT_EQ(pcPairAt(p, two, 0), std::nullopt) << name << " " << b << " " << t;
      }
    }
  }
}

}  // namespace
}  // namespace tn3270
