#include "platform/log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace platform {
namespace {

class LogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/talvor-log-file-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string path(const std::string& name) { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(LogFileTest, IsCreatedPrivateWhateverTheUmask) {
  // With a umask of 0 the mode that stat reports is the mode the open asked for. The old umask is
  // put back before the first assertion, so a failure cannot carry it into later tests.
  mode_t old = ::umask(0);
  std::string error;
  auto log = LogFile::open(path("t.log"), 0, &error);
  ::umask(old);
  ASSERT_NE(log, nullptr) << error;
  struct stat st {};
  ASSERT_EQ(::stat(path("t.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, AppendsToWhatIsThere) {
  std::ofstream(dir_ / "t.log") << "earlier\n";
  std::string error;
  LogFile::open(path("t.log"), 0, &error)->append("later\n");
  EXPECT_EQ(read("t.log"), "earlier\nlater\n");
}

// Records of 40 bytes with a limit of 100: the file turns into .old before the record that
// would take it past the limit, and no record is lost or cut.
TEST_F(LogFileTest, RotatesToOneOldFileAtTheLimit) {
  std::string error;
  auto log = LogFile::open(path("t.log"), 100, &error);
  ASSERT_NE(log, nullptr);
  auto record = [](char c) { return std::string(39, c) + "\n"; };
  // 40 + 40 = 80 bytes fit, and c would make 120, so a and b move to .old. At e the same happens
  // to c and d, which replace a and b there.
  for (char c : {'a', 'b', 'c', 'd', 'e'}) ASSERT_TRUE(log->append(record(c)));
  EXPECT_EQ(read("t.log.old"), record('c') + record('d'));
  EXPECT_EQ(read("t.log"), record('e'));
  std::string big(250, 'x');
  ASSERT_TRUE(log->append(big));
  EXPECT_EQ(read("t.log"), big) << "a record over the limit goes whole into a file of its own";
  EXPECT_EQ(read("t.log.old"), record('e'));
}

TEST_F(LogFileTest, ADirectoryOrAMissingFolderIsRefusedWithTheReason) {
  std::string error;
  EXPECT_EQ(LogFile::open(dir_.string(), 0, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(LogFile::open(path("missing/t.log"), 0, &error), nullptr);
  EXPECT_EQ(error, "No such file or directory");
}

// A trace may be named in /tmp: an existing one becomes private, and one planted there by
// someone else (a link, or their own file) is refused and left as it was.
TEST_F(LogFileTest, AnExistingFileBecomesPrivateAndAPlantedOneIsRefused) {
  std::ofstream(dir_ / "mine.log") << "earlier\n";
  ::chmod(path("mine.log").c_str(), 0644);
  std::string error;
  auto log = LogFile::open(path("mine.log"), 0, &error);
  ASSERT_NE(log, nullptr) << error;
  log->append("later\n");
  struct stat st {};
  ASSERT_EQ(::stat(path("mine.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(read("mine.log"), "earlier\nlater\n");

  std::ofstream(dir_ / "theirs") << "theirs\n";
  ::chmod(path("theirs").c_str(), 0666);
  std::filesystem::create_symlink(path("theirs"), path("link.log"));
  EXPECT_EQ(LogFile::open(path("link.log"), 0, &error), nullptr);
  EXPECT_EQ(error, "a symbolic link (not followed)");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path("theirs").c_str(), 65534, 65534), 0);
    EXPECT_EQ(LogFile::open(path("theirs"), 0, &error), nullptr);
    EXPECT_EQ(error, "owned by another user");
  }
  EXPECT_EQ(read("theirs"), "theirs\n");
}

TEST(TimeOfDayStamp, HasHoursMinutesSecondsAndMilliseconds) {
  EXPECT_TRUE(
      std::regex_match(timeOfDayStamp(), std::regex(R"(([01]\d|2[0-3]):[0-5]\d:[0-5]\d\.\d{3})")))
      << timeOfDayStamp();
}

}  // namespace
}  // namespace platform
