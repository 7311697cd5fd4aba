/*
 * Checks how a pipe name becomes a socket path and a lock path, and which directory may hold them.
 * The first tests are pure string work: the own name is encoded into one file name, appended to a
 * given directory, and replaced by a digest when the path would be too long. The fixture tests
 * then point TALVOR_PIPE_DIR at real directories and check which of them are accepted.
 */
#include "platform/pipe_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct EncodingCase {
  const char* ownName;
  const char* fileName;
  // gtest finds this by its name and prints a failing case through it; the encoded form is plain
  // ASCII even where the own name is not.
  friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.fileName; }
};

class PipeNameEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(PipeNameEncoding, GivesOneSafeFileName) {
  EXPECT_EQ(platform::encodePipeOwnName(GetParam().ownName), GetParam().fileName);
}

// Letters turn to lower case; digits, "_" and "-" stay; the other bytes here become "%" and two
// hex digits. So ".." cannot climb out of the directory, "/" cannot add a level, and "%" itself
// becomes "%25", which keeps it apart from an escape. An accented letter takes two escapes, one
// for each UTF-8 byte.
INSTANTIATE_TEST_SUITE_P(
    Names, PipeNameEncoding,
    ::testing::Values(EncodingCase{"Demo_1-a", "demo_1-a"}, EncodingCase{"..", "%2E%2E"},
                      EncodingCase{"../../etc/passwd", "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
                      EncodingCase{"a\\b c", "a%5Cb%20c"}, EncodingCase{"100%", "100%25"},
                      EncodingCase{"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"}));

TEST(PipePaths, IgnoreLetterCaseOfTheWholeName) {
  platform::PipePaths lower;
  platform::PipePaths upper;
  ASSERT_EQ(platform::pipePathsIn("/run/p", "\\pipe\\Demo", &lower), platform::kNoError);
  ASSERT_EQ(platform::pipePathsIn("/run/p", "\\PIPE\\dEMO", &upper), platform::kNoError);
  EXPECT_EQ(lower.socketPath, "/run/p/demo");
  EXPECT_EQ(upper.socketPath, lower.socketPath);
  EXPECT_EQ(lower.lockPath, "/run/p/demo.lock");
}

TEST(PipePaths, RefuseNamesOutsideThePipeNamespace) {
  platform::PipePaths paths;
  EXPECT_EQ(platform::pipePathsIn("/run/p", "demo", &paths), platform::kPathNotFound);
  EXPECT_EQ(platform::pipePathsIn("/run/p", "\\pipe\\", &paths), platform::kPathNotFound);
}

TEST(PipePaths, GiveLongNamesADigestThatFitsASocketAddress) {
  const std::string dir = "/run/user/1000/talvor";
  const std::string longA = "\\pipe\\" + std::string(240, 'a');
  // The names differ only in their last character, so merely cutting them short would give both
  // the same path.
  const std::string longB = "\\pipe\\" + std::string(239, 'a') + "b";
  platform::PipePaths a;
  platform::PipePaths b;
  ASSERT_EQ(platform::pipePathsIn(dir, longA, &a), platform::kNoError);
  ASSERT_EQ(platform::pipePathsIn(dir, longB, &b), platform::kNoError);
  // Unshortened, the path would take 21 + 1 + 240 = 262 characters. With the digest it is 21 + 1 +
  // 33 = 55.
  EXPECT_LT(a.socketPath.size(), sizeof(sockaddr_un::sun_path));
  // "~" and the first 128 bits of the SHA-256 of the encoded name, in hex.
  EXPECT_EQ(a.socketPath, dir + "/~9b3043905ca79556acb1d2d12f9a4c0b");
  EXPECT_NE(a.socketPath, b.socketPath);
  platform::PipePaths again;
  ASSERT_EQ(platform::pipePathsIn(dir, longA, &again), platform::kNoError);
  EXPECT_EQ(again.socketPath, a.socketPath);
}

TEST(PipePaths, ReportADirectoryTooLongForAnySocketAddress) {
  platform::PipePaths paths;
  // The directory alone has 111 characters, more than the 108 bytes of a Linux socket address, so
  // no digest could make it fit.
  EXPECT_EQ(platform::pipePathsIn("/" + std::string(110, 'd'), "\\pipe\\x", &paths),
            platform::kNameTooLong);
}

class PipeDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pipedir-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base_ = tmpl;
  }
  void TearDown() override {
    ::unsetenv("TALVOR_PIPE_DIR");
    std::system(("rm -rf '" + base_ + "'").c_str());
  }
  std::string base_;
};

TEST_F(PipeDirectory, IsCreatedPrivate) {
  const std::string dir = base_ + "/pipes";
  ::setenv("TALVOR_PIPE_DIR", dir.c_str(), 1);
  std::string got;
  ASSERT_EQ(platform::pipeDirectory(&got), platform::kNoError);
  EXPECT_EQ(got, dir);
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);
}

TEST_F(PipeDirectory, IsRefusedWhenOthersCanWriteIt) {
  const std::string dir = base_ + "/open";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  // mkdir's mode is cut by the umask, so chmod is needed to make the directory writable for
  // others.
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  ::setenv("TALVOR_PIPE_DIR", dir.c_str(), 1);
  std::string got;
  EXPECT_EQ(platform::pipeDirectory(&got), platform::kAccessDenied);
}

TEST_F(PipeDirectory, IsRefusedWhenItIsASymbolicLink) {
  const std::string real = base_ + "/real";
  const std::string link = base_ + "/link";
  // The target is private and would pass by itself; the refusal rests on the link alone.
  ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ::setenv("TALVOR_PIPE_DIR", link.c_str(), 1);
  std::string got;
  EXPECT_EQ(platform::pipeDirectory(&got), platform::kAccessDenied);
}

}  // namespace
