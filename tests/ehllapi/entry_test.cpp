// The functions that need no host connection, through the library's entry point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/ehllapi/hllapi_call.h"

namespace ehllapi {
namespace {

using testing_support::Caller;
using testing_support::Result;

// Gives each test its own table file in a scratch folder and one Caller through which it enters
// the library. The library keeps its settings and started services between calls, so SetUp and
// TearDown both reset it; otherwise a notification started by one test would still be active in
// the next.
class EntryTest : public testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a '/': one folder, not a folder left behind per run.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name) ch = ch == '/' ? '_' : ch;
    dir_ = std::filesystem::temp_directory_path() /
           ("ehllapi-entry-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir_);
    useTable(
        "A TSO tn3270://127.0.0.1:1 model=3279-2-E\n"
        "B BIGSCRN tn3270://127.0.0.1:1 model=3278-5 codepage=1141\n");
  }
  void TearDown() override {
    c.call(HLLAPI_RESET_SYSTEM, "");
    std::filesystem::remove_all(dir_);
  }
  // Writes a table, points the library at it and resets it so that it reads it again.
  void useTable(const std::string& text) {
    std::filesystem::path path = dir_ / "sessions.conf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reset below.
    std::ofstream(path, std::ios::binary) << text;
    setenv("TALVOR_SESSIONS", path.c_str(), 1);
    ASSERT_EQ(c.call(HLLAPI_RESET_SYSTEM, "").rc, HLLAPI_RC_OK);
  }
  std::filesystem::path dir_;
  Caller c;
};

TEST_F(EntryTest, UnknownFunctionNumbersAnswerTen) {
  for (int fn : {0, 16, 19, 26, 37, 44, 54, 89, 93, 100, 107, 120, 65535}) {
    EXPECT_EQ(c.call(std::uint16_t(fn), "A").rc, HLLAPI_RC_UNSUPPORTED) << fn;
  }
}

// Each call passes length 4 and position 1. The return code comes back in the position word, so a
// refused call changes that word and leaves length and data as they were.
TEST_F(EntryTest, FunctionsThatNeedAConnectionAnswerOneAndTouchNothing) {
  for (int fn : {2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 30, 31, 32, 33, 34, 40}) {
    Result r = c.call(std::uint16_t(fn), "TEXT", 4, 1);
    EXPECT_EQ(r.rc, HLLAPI_RC_NOT_CONNECTED) << fn;
    EXPECT_EQ(r.length, 4) << fn;
    EXPECT_EQ(c.text(0, 5), std::string("TEXT\0", 5)) << fn;
  }
}

// Each session fills a 12-byte record: its letter, the name padded to 8, the byte H and the screen
// size low byte first, so 80 07 reads as 0x0780 = 1920. The length word returns the number of
// sessions.
TEST_F(EntryTest, QuerySessionsListsTheTable) {
  Result r = c.call(HLLAPI_QUERY_SESSIONS, std::string(240, ' '), 240);
  ASSERT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(r.length, 2);
  EXPECT_EQ(c.text(0, 12), std::string("ATSO     H\x80\x07", 12));   // 1920
  EXPECT_EQ(c.text(12, 12), std::string("BBIGSCRN H\xEC\x0D", 12));  // 27x132 = 3564
  EXPECT_EQ(c.text(24, 216), std::string(216, ' '));
}

// Two records need 24 bytes. The first call offers 20 by its length word; the second claims 240
// but has a capacity of 23, so both limits have to be checked.
TEST_F(EntryTest, QuerySessionsWithTooSmallABufferGivesTheCountAndWritesNothing) {
  Result r = c.call(HLLAPI_QUERY_SESSIONS, std::string(20, ' '), 20);
  EXPECT_EQ(r.rc, HLLAPI_RC_BAD_PARAMETER);
  EXPECT_EQ(r.length, 2);
  EXPECT_EQ(c.text(0, 20), std::string(20, ' '));
  c.capacity = 23;  // a buffer that says it is larger than it is
  r = c.call(HLLAPI_QUERY_SESSIONS, "", 240);
  EXPECT_EQ(r.rc, HLLAPI_RC_BAD_PARAMETER);
}

TEST_F(EntryTest, QuerySessionsAnswersNineWhenTheTableNamesNoSession) {
  useTable("# no sessions yet\n");
  Result r = c.call(HLLAPI_QUERY_SESSIONS, std::string(240, ' '), 240);
  EXPECT_EQ(r.rc, HLLAPI_RC_SYSTEM_ERROR);
  EXPECT_EQ(r.length, 240);
  EXPECT_EQ(c.text(0, 240), std::string(240, ' '));
}

// The table's first line is well formed, yet the mistake in the second discards it too: connecting
// to A fails as well. Capturing starts before useTable, so the message is caught whether the reset
// or a later call reads the table.
TEST_F(EntryTest, AMalformedTableIsReportedAndNamesNoSession) {
  testing::internal::CaptureStderr();
  useTable("A TSO demo:\nB WRONG nowhere:\n");
  EXPECT_EQ(c.call(HLLAPI_QUERY_SESSIONS, std::string(240, ' '), 240).rc, HLLAPI_RC_SYSTEM_ERROR);
  EXPECT_EQ(c.call(HLLAPI_CONNECT_PS, "A").rc, HLLAPI_RC_SYSTEM_ERROR);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("sessions.conf:2: \"nowhere:\" is not tn3270://HOST:PORT"),
            std::string::npos)
      << errors;
  // Once per reading of the table, not once per call.
  EXPECT_EQ(errors.find("sessions.conf:2", errors.find("sessions.conf:2") + 1), std::string::npos);
}

TEST_F(EntryTest, ConnectToASessionNotInTheTableAnswersOne) {
  EXPECT_EQ(c.call(HLLAPI_CONNECT_PS, "Q").rc, HLLAPI_RC_NOT_CONNECTED);
  EXPECT_EQ(c.call(HLLAPI_CONNECT_PS, " ").rc, HLLAPI_RC_NOT_CONNECTED);
}

// length and position go in; status and lengthAfter are the position and length words after the
// call. With P a position is converted, its column landing in status and its row in lengthAfter.
// With R the length word is the row and the position word the column, and the linear position
// lands in status.
struct ConvertCase {
  const char* data;
  std::uint16_t length, position;
  std::uint16_t status, lengthAfter;
};

class ConvertPosRowCol : public EntryTest, public testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertPosRowCol, UsesTheConfiguredSizeOfAnUnopenedSession) {
  const ConvertCase& k = GetParam();
  Result r = c.call(HLLAPI_CONVERT_POS_ROW_COL, k.data, k.length, k.position);
  EXPECT_EQ(r.rc, k.status) << k.data << " " << k.length << " " << k.position;
  EXPECT_EQ(r.length, k.lengthAfter) << k.data << " " << k.length << " " << k.position;
}

// Positions and columns count from 1: 81 gives row (81 - 1) / 80 + 1 = 2 and column 1, and row 27
// column 132 of B gives 26 * 132 + 132 = 3564. Errors differ: 0 for a value off the screen, 9998
// for a session that is not found, 9999 for the second letter X.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertPosRowCol,
    testing::Values(
        ConvertCase{"AP", 7, 81, 1, 2},  // 24x80: position 81 is row 2 col 1
        ConvertCase{"AP", 7, 1920, 80, 24},
        ConvertCase{"AP", 7, 1921, 0, 7},                               // past the end: status 0
        ConvertCase{"AP", 7, 0, 0, 7}, ConvertCase{"AR", 2, 1, 81, 2},  // row 2 column 1
        ConvertCase{"AR", 24, 80, 1920, 24}, ConvertCase{"AR", 25, 1, 0, 0},  // bad row: length 0
        ConvertCase{"AR", 3, 81, 0, 3},                                       // bad column
        ConvertCase{"BP", 7, 3564, 132, 27},                                  // 27x132
        ConvertCase{"bR", 27, 132, 3564, 27}, ConvertCase{"ZP", 7, 1, 9998, 7},  // not in the table
        ConvertCase{" P", 7, 1, 9998, 7},  // nothing connected
        ConvertCase{"AX", 7, 1, 9999, 7}));

// On success the length word keeps the 12 that went in. In the second string only NWAIT and its
// comma come before the unknown BOGUS, so 6 comes back; SRCHBKWD after it does not count.
TEST_F(EntryTest, SetSessionParmsReportsTheValidPrefixOnlyOnError) {
  Result r = c.call(HLLAPI_SET_SESSION_PARMS, "STREOT,EOT=;");
  EXPECT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(r.length, 12);
  r = c.call(HLLAPI_SET_SESSION_PARMS, "NWAIT,BOGUS,SRCHBKWD");
  EXPECT_EQ(r.rc, HLLAPI_RC_BAD_PARAMETER);
  EXPECT_EQ(r.length, 6);
  // A length past the buffer is refused, not read.
  c.capacity = 8;
  EXPECT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "STRLEN", 9).rc, HLLAPI_RC_BAD_PARAMETER);
}

TEST_F(EntryTest, QuerySystem) {
  EXPECT_EQ(c.call(HLLAPI_QUERY_SYSTEM, "", 34).rc, HLLAPI_RC_BAD_PARAMETER);
  Result r = c.call(HLLAPI_QUERY_SYSTEM, "", 35);
  ASSERT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(r.length, 35);
  EXPECT_EQ(c.text(0, 3), "101");
  EXPECT_EQ(c.area[12], 'U');
  EXPECT_EQ(c.text(29, 2), std::string("\x33\x03", 2));  // 819
  EXPECT_EQ(c.area[35], 0);                              // nothing past the 35 bytes
}

// The code page QUERY_SYSTEM reports is the local set of the connected session's host page.
TEST_F(EntryTest, QuerySystemNamesTheLocalSetOfTheConnectedSession) {
  useTable("A GREEK demo: codepage=875\n");
  ASSERT_EQ(c.call(1, "A").rc, 0);
  ASSERT_EQ(c.call(20, "", 35).rc, 0);
  EXPECT_EQ(c.text(29, 2), std::string("\x2d\x03", 2));  // 813, ISO-8859-7
}

// On a double-byte page QUERY_SYSTEM names the page's PC encoding and QUERY_SESSION_STATUS
// the host page.
TEST_F(EntryTest, QueriesNameTheDoubleBytePages) {
  struct Case {
    const char* page;
    std::uint16_t host, local;
  };
  for (Case p : {Case{"930", 930, 943}, Case{"japanese-latin", 939, 943}, Case{"1390", 1390, 943},
                 Case{"935", 935, 1392}, Case{"1388", 1388, 1392}, Case{"937", 937, 950},
                 Case{"933", 933, 1363}, Case{"1364", 1364, 1363}}) {
    useTable(std::string("A ASIA demo: codepage=") + p.page + "\n");
    ASSERT_EQ(c.call(1, "A").rc, 0) << p.page;
    ASSERT_EQ(c.call(20, "", 35).rc, 0) << p.page;
    EXPECT_EQ(c.text(29, 2), std::string({char(p.local & 0xFF), char(p.local >> 8)})) << p.page;
    ASSERT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, "A", 18).rc, HLLAPI_RC_OK) << p.page;
    EXPECT_EQ(c.text(15, 2), std::string({char(p.host & 0xFF), char(p.host >> 8)})) << p.page;
    ASSERT_EQ(c.call(21, "").rc, 0);
  }
}

TEST_F(EntryTest, QuerySessionStatus) {
  EXPECT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, "B", 17).rc, HLLAPI_RC_BAD_PARAMETER);
  EXPECT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, "Q", 18).rc, HLLAPI_RC_NOT_CONNECTED);
  EXPECT_EQ(c.call(HLLAPI_QUERY_SESSION_STATUS, " ", 18).rc,
            HLLAPI_RC_NOT_CONNECTED);  // nothing connected
  Result r = c.call(HLLAPI_QUERY_SESSION_STATUS, "b", 18);
  ASSERT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(r.length, 18);
  // After the letter, the padded name, D and a zero byte come three words, low byte first: 1B 00
  // is 27 rows, 84 00 is 132 columns, 75 04 is 0x0475 = code page 1141.
  EXPECT_EQ(c.text(0, 18), std::string("BBIGSCRN D\x00\x1B\x00\x84\x00\x75\x04\x00", 18));
}

TEST_F(EntryTest, NotificationAndInterceptsNeedTheirStart) {
  struct Step {
    std::uint16_t fn;
    const char* data;
    std::uint16_t rc;
    int length = -1;  // the data's length
  } steps[] = {
      {24, "A", 8},
      {25, "A", 8},
      {23, "AX", 2},
      {23, "Q", 1},
      {23, "AB", 0},
      {24, "A", 0},
      {24, "B", 8},
      {25, "A", 0},
      {25, "A", 8},
      {42, "A", 8},
      {43, "A", 8},
      {41, "A", 0},
      {42, "A", 0},
      {43, "A", 0},
      {42, "A", 8},
      {51, "A", 8},
      {52, "AA", 8},
      {53, "A", 8},
      {50, "AX", 2, 32},
      // The length word is the key queue granted: 32 bytes at least.
      {50, "AD", 2, 31},
      {50, "AD", 0, 32},
      {51, "A", 25},
      {52, "AQ", 2},
      {52, "AR", 0},
      {53, "A", 0},
      {53, "A", 8},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(c.call(s.fn, s.data, s.length).rc, s.rc) << s.fn << " " << s.data;
  }
}

// The 1 expected at the end is the column of position 1, not the not-connected code of the same
// value.
TEST_F(EntryTest, ResetSystemStopsWhatWasStarted) {
  ASSERT_EQ(c.call(HLLAPI_START_HOST_NOTIFY, "AP").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_SET_SESSION_PARMS, "STREOT").rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_RESET_SYSTEM, "").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_QUERY_HOST_UPDATE, "A").rc, HLLAPI_RC_NO_PRIOR_START);
  // STRLEN again: the length word counts the string, no terminator needed.
  EXPECT_EQ(c.call(HLLAPI_CONVERT_POS_ROW_COL, "AP", 2, 1).rc, 1);
}

// The window record needs no host connection. Caller clears the data area before every call, so
// the position read back after the move comes from the library, not from the earlier request.
TEST_F(EntryTest, WindowServicesKeepAWindowRecord) {
  EXPECT_EQ(c.call(HLLAPI_QUERY_WINDOW_COORDS, "A", 17).rc,
            HLLAPI_RC_NOT_CONNECTED);  // not connected for window services
  ASSERT_EQ(c.call(HLLAPI_CONNECT_PM_SRVCS, "A").rc, HLLAPI_RC_OK);
  // The 17 bytes are the letter and four 4-byte values, low byte first: 0, 0, 0x0280 = 640 and
  // 0x01E0 = 480.
  Result r = c.call(HLLAPI_QUERY_WINDOW_COORDS, "A", 17);
  ASSERT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(0, 17), std::string("A\0\0\0\0\0\0\0\0\x80\x02\0\0\xE0\x01\0\0", 17));
  // Move to 10,20 and hide; the query reports it back.
  std::string set("A\x01\x12\x00\x0A\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  EXPECT_EQ(c.call(HLLAPI_PM_WINDOW_STATUS, set, 16).rc, HLLAPI_RC_OK);
  r = c.call(HLLAPI_PM_WINDOW_STATUS, std::string("A\x02", 2), 16);
  ASSERT_EQ(r.rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(2, 6), std::string("\x90\x10\x0A\x00\x14\x00", 6));  // hidden, active, restored
  EXPECT_EQ(c.call(HLLAPI_PM_WINDOW_STATUS, std::string("A\x04", 2), 16).rc,
            HLLAPI_RC_BAD_PARAMETER);
  std::string bad("A\x01\x00\x0C", 4);  // minimize and maximize at once
  EXPECT_EQ(c.call(HLLAPI_PM_WINDOW_STATUS, bad + std::string(12, '\0'), 16).rc,
            HLLAPI_RC_BAD_PARAMETER);
  EXPECT_EQ(c.call(HLLAPI_CHANGE_WINDOW_NAME, std::string("A\x01Title\0", 8)).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_CHANGE_SWITCH_NAME, std::string("A\x03", 2)).rc, HLLAPI_RC_BAD_PARAMETER);
  EXPECT_EQ(c.call(HLLAPI_DISCONNECT_PM_SRVCS, "A").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_DISCONNECT_PM_SRVCS, "A").rc, HLLAPI_RC_NOT_CONNECTED);
}

TEST_F(EntryTest, StorageManagerAndFileTransfer) {
  EXPECT_EQ(c.call(HLLAPI_STORAGE_MGR, "", 16, 1).rc, HLLAPI_RC_UNSUPPORTED);
  // A local file that is not there, and data strings without a host file.
  EXPECT_EQ(c.call(HLLAPI_SEND_FILE, "/nonexistent/file.txt A:FILE TXT A").rc, HLLAPI_RC_INHIBITED);
  EXPECT_EQ(c.call(HLLAPI_RECEIVE_FILE, "onlyonename").rc, HLLAPI_RC_BAD_PARAMETER);
  EXPECT_EQ(c.call(HLLAPI_SEND_FILE, "").rc, HLLAPI_RC_BAD_PARAMETER);
}

TEST_F(EntryTest, PauseOfZeroReturnsAtOnce) {
  EXPECT_EQ(c.call(HLLAPI_PAUSE, "", 0).rc, HLLAPI_RC_OK);
}

// Function 10 is the session query. Without a buffer it answers as for one that is too small,
// whatever capacity is claimed: code 2, and the count of 2 in the length word. The last three
// calls leave out one word each and pass by returning.
TEST_F(EntryTest, NullParameterWordsAreIgnored) {
  std::uint16_t fn = 10, len = 240, pos = 0;
  hllapiBounded(&fn, nullptr, 4096, &len, &pos);  // no buffer: nothing to write into
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(len, 2);
  hllapiBounded(nullptr, c.area, 4096, &len, &pos);
  hllapiBounded(&fn, c.area, 4096, nullptr, &pos);
  hllapiBounded(&fn, c.area, 4096, &len, nullptr);
}

}  // namespace
}  // namespace ehllapi
