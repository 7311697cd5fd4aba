#include "tn3270/file_transfer_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tn3270 {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

TEST(IndFileTable, IsABijection) {
  std::set<uint8_t> seen;
  for (int e = 0; e < 256; ++e) {
    uint8_t a = indFileAscii(uint8_t(e));
    seen.insert(a);
    EXPECT_EQ(indFileEbcdic(a), e);
  }
  EXPECT_EQ(seen.size(), 256u);
}

// Places where the host's table differs from code page 037, and a few where it agrees.
TEST(IndFileTable, MatchesTheHostsTable) {
  struct Case {
    uint8_t ebcdic, ascii;
  } cases[] = {{0x40, ' '},  {0xC1, 'A'},  {0x81, 'a'},  {0xF0, '0'},  {0x4A, '['},  {0x4F, ']'},
               {0x5A, '!'},  {0x5F, '^'},  {0x6A, '|'},  {0xA1, '~'},  {0xC0, '{'},  {0xD0, '}'},
               {0xE0, '\\'}, {0x79, '`'},  {0x41, 0xA0}, {0x42, 0xA1}, {0xE1, 0x9F}, {0xFF, 0xFF},
               {0x25, 0x0A}, {0x0D, 0x0D}, {0x05, 0x09}, {0x07, 0x7F}, {0x15, 0x85}};
  for (const Case& c : cases) {
    EXPECT_EQ(indFileAscii(c.ebcdic), c.ascii) << std::hex << int(c.ebcdic);
  }
}

TEST(TextTranslation, EveryGraphicSurvivesTheRoundTripInEveryPage) {
  for (const char* name : {"037", "273", "285", "500", "1047", "1140", "1149"}) {
    const CodePage& page = *findCodePage(name);
    Bytes local;
    for (int c = 0x20; c < 256; ++c) local.push_back(uint8_t(c));
    TextToHost up(page, true);
    Bytes wire;
    up.convert(local, wire);
    // What the host stores is the character's EBCDIC code in the session's page.
    for (size_t i = 0; i < local.size(); ++i) {
      ASSERT_EQ(indFileEbcdic(wire[i]), page.host(local[i])) << name << " " << i;
    }
    Bytes back;
    TextFromHost(page, true).convert(wire, back);
    EXPECT_EQ(back, local) << name;
  }
}

TEST(TextTranslation, LineEndsBecomeCrLfOnceOnTheWay) {
  const CodePage& page = defaultCodePage();
  TextToHost up(page, true);
  Bytes wire;
  up.convert(bytes("a\nb\r"), wire);  // a CR at the end of one chunk ...
  up.convert(bytes("\nc\n"), wire);   // ... and its LF in the next
  EXPECT_EQ(wire, bytes("a\r\nb\r\nc\r\n"));

  Bytes local;
  TextFromHost(page, true).convert(bytes("a\r\nb\r\n\x1a"), local);
  EXPECT_EQ(local, bytes("a\nb\n"));
}

TEST(TextTranslation, WithoutCrlfLineEndsStayAsTheyAre) {
  const CodePage& page = defaultCodePage();
  TextToHost up(page, false);
  Bytes wire;
  up.convert(bytes("a\nb\r\n"), wire);
  EXPECT_EQ(wire, bytes("a\nb\r\n"));
  Bytes local;
  TextFromHost(page, false).convert(bytes("a\r\n\x1a"), local);
  EXPECT_EQ(local, bytes("a\r\n\x1a"));
}

// In code page 285 the dollar sign is EBCDIC 4A, where the host's table has '['.
TEST(TextTranslation, FollowsTheSessionPage) {
  const CodePage& uk = *findCodePage("285");
  Bytes wire;
  TextToHost(uk, false).convert(bytes("$"), wire);
  EXPECT_EQ(wire, bytes("["));
  Bytes local;
  TextFromHost(uk, false).convert(bytes("["), local);
  EXPECT_EQ(local, bytes("$"));
}

}  // namespace
}  // namespace tn3270

namespace tn3270 {
namespace {

// On a double-byte page the local file is UTF-8 and the host's records hold SO ... SI runs:
// the records here are what s3270 4.1 stores with -codepage cp930 for the same file. A file
// cut into chunks at any byte gives the same.
TEST(DoubleByteTransferText, Utf8FileAndShiftedRecordsAsS3270HasThem) {
  const CodePage& page = *findCodePage("930");
  const std::string file =
      "ABC \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\n";
  const std::vector<uint8_t> records = {0xC1, 0xC2, 0xC3, 0x40, 0x0E, 0x45, 0x62, 0x45, 0x66, 0x48,
                                        0xE7, 0x0F, 0x0E, 0x43, 0x94, 0x43, 0x8E, 0x43, 0x95, 0x0F};
  for (size_t cut = 1; cut <= file.size(); ++cut) {
    TextToHost up(page, true);
    std::vector<uint8_t> wire;
    for (size_t at = 0; at < file.size(); at += cut) {
      std::string part = file.substr(at, cut);
      up.convert(std::span(reinterpret_cast<const uint8_t*>(part.data()), part.size()), wire);
    }
    std::vector<uint8_t> host;
    for (uint8_t w : wire) {
      if (w != '\r' && w != '\n') host.push_back(indFileEbcdic(w));
    }
    ASSERT_EQ(host, records) << "cut every " << cut;
    TextFromHost down(page, true);
    std::vector<uint8_t> local;
    for (size_t at = 0; at < wire.size(); at += cut) {
      down.convert(std::span(wire).subspan(at, std::min(cut, wire.size() - at)), local);
    }
    ASSERT_EQ(std::string(local.begin(), local.end()), file) << "cut every " << cut;
  }
}

}  // namespace
}  // namespace tn3270
