// hllapi, the PC emulators' call: the enhanced convention's int words and data layouts, and the
// standard convention's, which are HLLAPI's byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ehllapi/hllapi.h"

namespace {

class EnhancedEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ehllapi-enhanced-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::filesystem::path path = dir_ / "sessions.conf";
    std::ofstream(path, std::ios::binary)
        << "A TSO tn3270://127.0.0.1:1 model=3279-2-E\n"
           "B BIGSCRN tn3270://127.0.0.1:1 model=3278-5 codepage=1141\n";
    setenv("TALVOR_SESSIONS", path.c_str(), 1);
    ASSERT_EQ(call(HLLAPI_RESET_SYSTEM, "", 0).rc, HLLAPI_RC_OK);
  }
  void TearDown() override {
    call(HLLAPI_RESET_SYSTEM, "", 0);
    std::filesystem::remove_all(dir_);
  }

  struct Answer {
    long result;
    int rc, length;
  };
  // One enhanced call on a buffer of blanks holding text at its start.
  Answer call(int function, const std::string& text, int length, int position = 0) {
    std::memset(data_, ' ', sizeof data_);
    std::memcpy(data_, text.data(), text.size());
    int fn = function;
    long result = hllapi(&fn, data_, &length, &position);
    return {result, position, length};
  }
  std::string text(std::size_t from, std::size_t count) const {
    return std::string(data_ + from, count);
  }

  std::filesystem::path dir_;
  char data_[HLLAPI_CLASSIC_CAPACITY];
};

TEST_F(EnhancedEntryTest, QuerySessionsGivesSixteenBytesASession) {
  Answer a = call(HLLAPI_QUERY_SESSIONS, "", 16 * 26);
  ASSERT_EQ(a.rc, HLLAPI_RC_OK);
  EXPECT_EQ(a.result, HLLAPI_RC_OK);
  EXPECT_EQ(a.length, 2);
  // The reserved bytes keep the caller's blanks.
  EXPECT_EQ(text(0, 16), std::string("A   TSO     H \x80\x07", 16));
  EXPECT_EQ(text(16, 16), std::string("B   BIGSCRN H \xEC\x0D", 16));
  EXPECT_EQ(text(32, 8), std::string(8, ' '));
}

TEST_F(EnhancedEntryTest, ShortBuffersAnswerTwoAndWriteNothing) {
  struct Case {
    int function, length, lengthAfter;
  };
  for (Case k : {Case{HLLAPI_QUERY_SESSIONS, 31, 2}, Case{HLLAPI_QUERY_SESSIONS, 24, 2},
                 Case{HLLAPI_QUERY_SESSION_STATUS, 18, 18}, Case{HLLAPI_QUERY_SYSTEM, 35, 35}}) {
    Answer a = call(k.function, "A", k.length);
    EXPECT_EQ(a.rc, HLLAPI_RC_BAD_PARAMETER) << k.function << " " << k.length;
    EXPECT_EQ(a.result, HLLAPI_RC_BAD_PARAMETER) << k.function << " " << k.length;
    EXPECT_EQ(a.length, k.lengthAfter) << k.function << " " << k.length;
    EXPECT_EQ(text(0, 40), "A" + std::string(39, ' ')) << k.function << " " << k.length;
  }
}

TEST_F(EnhancedEntryTest, QuerySessionStatusGivesTwentyBytesAndTheExtrasAfterThem) {
  Answer a = call(HLLAPI_QUERY_SESSION_STATUS, "B", 20);
  ASSERT_EQ(a.rc, HLLAPI_RC_OK);
  EXPECT_EQ(a.length, 20);
  // 27 rows, 132 columns, host code page 1141.
  EXPECT_EQ(text(0, 21), std::string("B   BIGSCRN D\x00\x1B\x00\x84\x00\x75\x04 ", 21));
  // A longer buffer: the LU (none, the session is not open) and the security byte.
  a = call(HLLAPI_QUERY_SESSION_STATUS, "A", 29);
  ASSERT_EQ(a.rc, HLLAPI_RC_OK);
  EXPECT_EQ(text(0, 30),
            std::string("A   TSO     D\x80\x18\x00\x50\x00\x25\x00", 20) + std::string(10, ' '));
}

TEST_F(EnhancedEntryTest, QuerySystemGivesThirtySixBytesWithTheCodePageOnAnEvenOffset) {
  Answer a = call(HLLAPI_QUERY_SYSTEM, "", 36);
  ASSERT_EQ(a.rc, HLLAPI_RC_OK);
  EXPECT_EQ(text(0, 3), "101");
  EXPECT_EQ(text(29, 7), std::string(" \x33\x03\0\0\0\0", 7));  // 819, then zeros
}

TEST_F(EnhancedEntryTest, QuerySessionsAnswersNineAndKeepsTheLengthWithNoSession) {
  std::ofstream(dir_ / "sessions.conf", std::ios::binary) << "# no sessions yet\n";
  ASSERT_EQ(call(HLLAPI_RESET_SYSTEM, "", 0).rc, HLLAPI_RC_OK);
  Answer a = call(HLLAPI_QUERY_SESSIONS, "", 16 * 26);
  EXPECT_EQ(a.rc, HLLAPI_RC_SYSTEM_ERROR);
  EXPECT_EQ(a.length, 16 * 26);
  EXPECT_EQ(text(0, 16 * 26), std::string(16 * 26, ' '));
}

// The functions whose data string is a PSID and an option take the option from byte 4, after
// the three reserved bytes, and leave the reserved bytes alone.
TEST_F(EnhancedEntryTest, TheOptionFollowsThreeReservedBytes) {
  struct Case {
    int function;
    std::string data;
    int length, position;
    int rc, lengthAfter;
  };
  for (const Case& k : {
           Case{HLLAPI_CONVERT_POS_ROW_COL, "A...P", 7, 81, 1, 2},   // row 2, column 1
           Case{HLLAPI_CONVERT_POS_ROW_COL, "A...R", 2, 1, 81, 2},   // position 81
           Case{HLLAPI_CONVERT_POS_ROW_COL, "AP", 7, 81, 9999, 7},   // the standard layout
           Case{HLLAPI_START_HOST_NOTIFY, "A...B", 16, 0, 0, 16},    // PS and OIA
           Case{HLLAPI_START_HOST_NOTIFY, "AB", 16, 0, 2, 16},       // no option at byte 4
           Case{HLLAPI_POST_INTERCEPT_STATUS, "A...A", 8, 0, 8, 8},  // no START_KEY_INTERCEPT
           Case{HLLAPI_START_COMM_NOTIFY, "A...C", 16, 0, 0, 16},
           Case{HLLAPI_START_COMM_NOTIFY, "AC", 16, 0, 2, 16},
       }) {
    Answer a = call(k.function, k.data, k.length, k.position);
    EXPECT_EQ(a.rc, k.rc) << k.function << " " << k.data;
    EXPECT_EQ(a.length, k.lengthAfter) << k.function << " " << k.data;
    EXPECT_EQ(text(0, 16), k.data + std::string(16 - k.data.size(), ' '))
        << k.function << " " << k.data;
  }
}

// The window names: the option at byte 4 and the name at byte 5, in 68 bytes.
TEST_F(EnhancedEntryTest, WindowNamesFollowThreeReservedBytes) {
  ASSERT_EQ(call(HLLAPI_CONNECT_PM_SRVCS, "A", 4).rc, HLLAPI_RC_OK);
  struct Case {
    int function;
    std::string data;
    int length, rc;
  };
  for (const Case& k : {
           Case{HLLAPI_CHANGE_WINDOW_NAME, std::string("A...\x01PAYROLL\0", 13), 68, 0},
           Case{HLLAPI_CHANGE_SWITCH_NAME, std::string("A...\x01PAYROLL\0", 13), 68, 0},
           Case{HLLAPI_CHANGE_WINDOW_NAME, std::string("A...\x02", 5), 68, 0},
           // The standard layout: no option at byte 4.
           Case{HLLAPI_CHANGE_WINDOW_NAME, std::string("A\x01PAYROLL\0", 10), 68, 2},
       }) {
    EXPECT_EQ(call(k.function, k.data, k.length).rc, k.rc) << k.function << " " << k.data;
  }
}

// PM_WINDOW_STATUS: set and query have signed 32-bit position and size words in the
// enhanced layout (28 bytes), the extended query its standard words after the PSID's and the
// option's reserved bytes (24 bytes); the standard form keeps 16-bit words.
TEST_F(EnhancedEntryTest, WindowStatusHasSignedWordsOfItsOwnWidth) {
  auto put32 = [this](std::size_t at, std::int32_t value) { std::memcpy(data_ + at, &value, 4); };
  auto get32 = [this](std::size_t at) {
    std::int32_t value = 0;
    std::memcpy(&value, data_ + at, 4);
    return value;
  };
  auto get16 = [this](std::size_t at) {
    return std::uint16_t(std::uint8_t(data_[at]) | std::uint8_t(data_[at + 1]) << 8);
  };
  ASSERT_EQ(call(HLLAPI_CONNECT_PM_SRVCS, "A", 4).rc, HLLAPI_RC_OK);
  struct Set {
    std::int32_t x, y, width, height;  // as given
    std::int32_t gotX, gotY;           // as queried back: the standard word's range
  };
  for (const Set& k :
       {Set{-40, -8, 1024, 700, -40, -8}, Set{100000, -100000, 800, 600, 32767, -32768}}) {
    std::memset(data_, 0, sizeof data_);
    data_[0] = 'A';
    data_[4] = 0x01;
    data_[6] = 0x03;  // size and move
    put32(8, k.x);
    put32(12, k.y);
    put32(16, k.width);
    put32(20, k.height);
    int fn = HLLAPI_PM_WINDOW_STATUS, length = 28, rc = -1;
    EXPECT_EQ(hllapi(&fn, data_, &length, &rc), HLLAPI_RC_OK) << k.x;
    Answer a = call(HLLAPI_PM_WINDOW_STATUS, std::string("A\0\0\0\x02", 5), 28);
    ASSERT_EQ(a.rc, HLLAPI_RC_OK) << k.x;
    EXPECT_EQ(get32(8), k.gotX);
    EXPECT_EQ(get32(12), k.gotY);
    EXPECT_EQ(get32(16), k.width);
    EXPECT_EQ(get32(20), k.height);
    EXPECT_EQ(get32(24), 3) << "in front";
    EXPECT_EQ(text(1, 3), std::string(3, '\0')) << "reserved bytes keep what they held";
  }
  Answer a = call(HLLAPI_PM_WINDOW_STATUS, std::string("A...\x03", 5), 24);
  ASSERT_EQ(a.rc, HLLAPI_RC_OK);
  EXPECT_EQ(get16(8), 8u) << "font width";
  EXPECT_EQ(get16(10), 16u) << "font height";
  EXPECT_EQ(get16(16), 1u) << "first visible row";
  EXPECT_EQ(get16(18), 1u) << "first visible column";
  EXPECT_EQ(text(24, 4), "    ") << "nothing past the 24 bytes";
  // The standard convention: the same window in 16-bit words at bytes 5-12.
  std::memset(data_, 0, sizeof data_);
  data_[0] = 'A';
  data_[1] = 0x02;
  std::uint16_t fn = HLLAPI_PM_WINDOW_STATUS, length = 16, position = 0;
  EXPECT_EQ(hllapiStandard(&fn, data_, &length, &position), HLLAPI_RC_OK);
  EXPECT_EQ(get16(4), std::uint16_t(32767));
  EXPECT_EQ(get16(6), std::uint16_t(-32768));
  EXPECT_EQ(get16(8), 800u);
  // An option the reference does not give.
  EXPECT_EQ(call(HLLAPI_PM_WINDOW_STATUS, std::string("A...\x07", 5), 28).rc,
            HLLAPI_RC_BAD_PARAMETER);
}

TEST_F(EnhancedEntryTest, OtherFunctionsTakeIntWords) {
  // The length word comes back as an int where the function sets it, and keeps a value past
  // the 16-bit range where it does not.
  Answer a = call(HLLAPI_QUERY_CURSOR_LOC, "", 100000);
  EXPECT_EQ(a.rc, HLLAPI_RC_NOT_CONNECTED);
  EXPECT_EQ(a.length, 100000);
  a = call(HLLAPI_RESET_SYSTEM, "", 100000);
  EXPECT_EQ(a.rc, HLLAPI_RC_OK);
  EXPECT_EQ(a.length, 100000);
  for (int function : {-1, 65536 + HLLAPI_QUERY_SYSTEM}) {
    a = call(function, "", 36);
    EXPECT_EQ(a.rc, HLLAPI_RC_UNSUPPORTED) << function;
    EXPECT_EQ(a.result, HLLAPI_RC_UNSUPPORTED) << function;
  }
  int fn = HLLAPI_QUERY_SYSTEM, length = 36;
  EXPECT_EQ(hllapi(&fn, data_, &length, nullptr), HLLAPI_RC_BAD_PARAMETER);
}

TEST_F(EnhancedEntryTest, TheStandardConventionIsHllapiByteForByte) {
  struct Case {
    std::uint16_t function, length;
  };
  for (Case k : {Case{HLLAPI_QUERY_SESSIONS, 240}, Case{HLLAPI_QUERY_SESSION_STATUS, 27},
                 Case{HLLAPI_QUERY_SYSTEM, 35}}) {
    char classic[HLLAPI_CLASSIC_CAPACITY];
    std::memset(classic, ' ', sizeof classic);
    std::memset(data_, ' ', sizeof data_);
    classic[0] = data_[0] = 'B';
    std::uint16_t fn = k.function, length = k.length, position = 0;
    HLLAPI(&fn, classic, &length, &position);
    std::uint16_t fn2 = k.function, length2 = k.length, position2 = 0;
    EXPECT_EQ(hllapiStandard(&fn2, data_, &length2, &position2), position);
    EXPECT_EQ(position2, position) << k.function;
    EXPECT_EQ(length2, length) << k.function;
    EXPECT_EQ(std::memcmp(classic, data_, sizeof data_), 0) << k.function;
  }
}

}  // namespace
