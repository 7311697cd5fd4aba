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

class EntryTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ehllapi-entry-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    useTable(
        "A TSO tn3270://127.0.0.1:1 model=3279-2-E\n"
        "B BIGSCRN tn3270://127.0.0.1:1 model=3278-5 codepage=1141\n");
  }
  void TearDown() override {
    c.call(21, "");
    std::filesystem::remove_all(dir_);
  }
  // Writes a table, points the library at it and resets it so that it reads it again.
  void useTable(const std::string& text) {
    std::filesystem::path path = dir_ / "sessions.conf";
    std::ofstream(path, std::ios::binary) << text;
    setenv("TALVOR_SESSIONS", path.c_str(), 1);
    ASSERT_EQ(c.call(21, "").rc, 0);
  }
  std::filesystem::path dir_;
  Caller c;
};

TEST_F(EntryTest, UnknownFunctionNumbersAnswerTen) {
  for (int fn : {0, 16, 19, 26, 35, 44, 54, 89, 92, 100, 107, 120, 65535}) {
    EXPECT_EQ(c.call(std::uint16_t(fn), "A").rc, 10) << fn;
  }
}

TEST_F(EntryTest, FunctionsThatNeedAConnectionAnswerOneAndTouchNothing) {
  for (int fn : {2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 30, 31, 32, 33, 34, 40}) {
    Result r = c.call(std::uint16_t(fn), "TEXT", 4, 1);
    EXPECT_EQ(r.rc, 1) << fn;
    EXPECT_EQ(r.length, 4) << fn;
    EXPECT_EQ(c.text(0, 5), std::string("TEXT\0", 5)) << fn;
  }
}

TEST_F(EntryTest, QuerySessionsListsTheTable) {
  Result r = c.call(10, std::string(240, ' '), 240);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.length, 2);
  EXPECT_EQ(c.text(0, 12), std::string("ATSO     H\x80\x07", 12));   // 1920
  EXPECT_EQ(c.text(12, 12), std::string("BBIGSCRN H\xEC\x0D", 12));  // 27x132 = 3564
  EXPECT_EQ(c.text(24, 216), std::string(216, ' '));
}

TEST_F(EntryTest, QuerySessionsWithTooSmallABufferGivesTheCountAndWritesNothing) {
  Result r = c.call(10, std::string(20, ' '), 20);
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.length, 2);
  EXPECT_EQ(c.text(0, 20), std::string(20, ' '));
  c.capacity = 23;  // a buffer that says it is larger than it is
  r = c.call(10, "", 240);
  EXPECT_EQ(r.rc, 2);
}

TEST_F(EntryTest, QuerySessionsAnswersNineWhenTheTableNamesNoSession) {
  useTable("# no sessions yet\n");
  Result r = c.call(10, std::string(240, ' '), 240);
  EXPECT_EQ(r.rc, 9);
  EXPECT_EQ(r.length, 240);
  EXPECT_EQ(c.text(0, 240), std::string(240, ' '));
}

TEST_F(EntryTest, AMalformedTableIsReportedAndNamesNoSession) {
  testing::internal::CaptureStderr();
  useTable("A TSO demo:\nB WRONG nowhere:\n");
  EXPECT_EQ(c.call(10, std::string(240, ' '), 240).rc, 9);
  EXPECT_EQ(c.call(1, "A").rc, 9);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("sessions.conf:2: \"nowhere:\" is not tn3270://HOST:PORT"),
            std::string::npos)
      << errors;
  // Once per reading of the table, not once per call.
  EXPECT_EQ(errors.find("sessions.conf:2", errors.find("sessions.conf:2") + 1), std::string::npos);
}

TEST_F(EntryTest, ConnectToASessionNotInTheTableAnswersOne) {
  EXPECT_EQ(c.call(1, "Q").rc, 1);
  EXPECT_EQ(c.call(1, " ").rc, 1);
}

struct ConvertCase {
  const char* data;
  std::uint16_t length, position;
  std::uint16_t status, lengthAfter;
};

class ConvertPosRowCol : public EntryTest, public testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertPosRowCol, UsesTheConfiguredSizeOfAnUnopenedSession) {
  const ConvertCase& k = GetParam();
  Result r = c.call(99, k.data, k.length, k.position);
  EXPECT_EQ(r.rc, k.status) << k.data << " " << k.length << " " << k.position;
  EXPECT_EQ(r.length, k.lengthAfter) << k.data << " " << k.length << " " << k.position;
}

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

TEST_F(EntryTest, SetSessionParmsReportsTheValidPrefixOnlyOnError) {
  Result r = c.call(9, "STREOT,EOT=;");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.length, 12);
  r = c.call(9, "NWAIT,BOGUS,SRCHBKWD");
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.length, 6);
  // A length past the buffer is refused, not read.
  c.capacity = 8;
  EXPECT_EQ(c.call(9, "STRLEN", 9).rc, 2);
}

TEST_F(EntryTest, QuerySystem) {
  EXPECT_EQ(c.call(20, "", 34).rc, 2);
  Result r = c.call(20, "", 35);
  ASSERT_EQ(r.rc, 0);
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

TEST_F(EntryTest, QuerySessionStatus) {
  EXPECT_EQ(c.call(22, "B", 17).rc, 2);
  EXPECT_EQ(c.call(22, "Q", 18).rc, 1);
  EXPECT_EQ(c.call(22, " ", 18).rc, 1);  // nothing connected
  Result r = c.call(22, "b", 18);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.length, 18);
  EXPECT_EQ(c.text(0, 18), std::string("BBIGSCRN D\x00\x1B\x00\x84\x00\x75\x04\x00", 18));
}

TEST_F(EntryTest, NotificationAndInterceptsNeedTheirStart) {
  struct Step {
    std::uint16_t fn;
    const char* data;
    std::uint16_t rc;
  } steps[] = {
      {24, "A", 8},  {25, "A", 8},  {23, "AX", 2}, {23, "Q", 1},  {23, "AB", 0},
      {24, "A", 0},  {24, "B", 8},  {25, "A", 0},  {25, "A", 8},  {42, "A", 8},
      {43, "A", 8},  {41, "A", 0},  {42, "A", 0},  {43, "A", 0},  {42, "A", 8},
      {51, "A", 8},  {52, "AA", 8}, {53, "A", 8},  {50, "AX", 2}, {50, "AD", 0},
      {51, "A", 25}, {52, "AQ", 2}, {52, "AR", 0}, {53, "A", 0},  {53, "A", 8},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(c.call(s.fn, s.data).rc, s.rc) << s.fn << " " << s.data;
  }
}

TEST_F(EntryTest, ResetSystemStopsWhatWasStarted) {
  ASSERT_EQ(c.call(23, "AP").rc, 0);
  ASSERT_EQ(c.call(9, "STREOT").rc, 0);
  ASSERT_EQ(c.call(21, "").rc, 0);
  EXPECT_EQ(c.call(24, "A").rc, 8);
  // STRLEN again: the length word counts the string, no terminator needed.
  EXPECT_EQ(c.call(99, "AP", 2, 1).rc, 1);
}

TEST_F(EntryTest, WindowServicesKeepAWindowRecord) {
  EXPECT_EQ(c.call(103, "A", 17).rc, 1);  // not connected for window services
  ASSERT_EQ(c.call(101, "A").rc, 0);
  Result r = c.call(103, "A", 17);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(c.text(0, 17), std::string("A\0\0\0\0\0\0\0\0\x80\x02\0\0\xE0\x01\0\0", 17));
  // Move to 10,20 and hide; the query reports it back.
  std::string set("A\x01\x12\x00\x0A\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  EXPECT_EQ(c.call(104, set, 16).rc, 0);
  r = c.call(104, std::string("A\x02", 2), 16);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(c.text(2, 6), std::string("\x90\x10\x0A\x00\x14\x00", 6));  // hidden, active, restored
  EXPECT_EQ(c.call(104, std::string("A\x04", 2), 16).rc, 2);
  std::string bad("A\x01\x00\x0C", 4);  // minimize and maximize at once
  EXPECT_EQ(c.call(104, bad + std::string(12, '\0'), 16).rc, 2);
  EXPECT_EQ(c.call(106, std::string("A\x01Title\0", 8)).rc, 0);
  EXPECT_EQ(c.call(105, std::string("A\x03", 2)).rc, 2);
  EXPECT_EQ(c.call(102, "A").rc, 0);
  EXPECT_EQ(c.call(102, "A").rc, 1);
}

TEST_F(EntryTest, StorageManagerAndFileTransfer) {
  EXPECT_EQ(c.call(17, "", 16, 1).rc, 10);
  // A local file that is not there, and data strings without a host file.
  EXPECT_EQ(c.call(90, "/nonexistent/file.txt A:FILE TXT A").rc, 5);
  EXPECT_EQ(c.call(91, "onlyonename").rc, 2);
  EXPECT_EQ(c.call(90, "").rc, 2);
}

TEST_F(EntryTest, PauseOfZeroReturnsAtOnce) {
  EXPECT_EQ(c.call(18, "", 0).rc, 0);
}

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
