#include "platform/transfer_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

class TransferFiles : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/talvor-transfer-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  void write(const char* name, const std::string& text) {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  std::string read(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  size_t entries() const {
    return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(TransferFiles, TheTargetGetsItsContentOnlyOnCommit) {
  write("target", "old");
  // Starts as an error so that the check for kNoError proves create sets it on success too.
  Os2Error error = kInvalidFunction;
  {
    auto staged = StagedFile::create(path("target"), false, &error);
    ASSERT_TRUE(staged);
    EXPECT_EQ(error, kNoError);
    EXPECT_TRUE(staged->write("new content", 11));
    EXPECT_EQ(read("target"), "old");
    // The second entry is the staged copy, which sits beside the target until commit; the count
    // then falls back to 1.
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(staged->commit(), kNoError);
  }
  EXPECT_EQ(read("target"), "new content");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(TransferFiles, AnUncommittedFileLeavesNothingBehind) {
  Os2Error error;
  {
    auto staged = StagedFile::create(path("fresh"), false, &error);
    ASSERT_TRUE(staged);
    staged->write("partial", 7);
  }
  EXPECT_FALSE(fs::exists(path("fresh")));
  EXPECT_EQ(entries(), 0u);
}

TEST_F(TransferFiles, AppendStartsFromTheTargetAndKeepsItsPermissions) {
  write("log", "one\n");
  ::chmod(path("log").c_str(), 0640);
  Os2Error error;
  auto staged = StagedFile::create(path("log"), true, &error);
  ASSERT_TRUE(staged);
  staged->write("two\n", 4);
  ASSERT_EQ(staged->commit(), kNoError);
  EXPECT_EQ(read("log"), "one\ntwo\n");
  struct stat st {};
  ASSERT_EQ(::stat(path("log").c_str(), &st), 0);
  // st_mode also holds the file type; the mask 07777 leaves the permission bits to compare with
  // 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TransferFiles, ALinkIsWrittenWhereItPoints) {
  write("real", "old");
  fs::create_symlink(path("real"), path("link"));
  Os2Error error;
  auto staged = StagedFile::create(path("link"), false, &error);
  ASSERT_TRUE(staged);
  staged->write("new", 3);
  ASSERT_EQ(staged->commit(), kNoError);
  // Replacing the link itself would also show the new text under its name, so the test checks that
  // the link survives and that real got the text.
  EXPECT_TRUE(fs::is_symlink(path("link")));
  EXPECT_EQ(read("real"), "new");
}

// A link another user made in the target's place is not followed: it could lead the file to
// where they can read it.
TEST_F(TransferFiles, ALinkOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of a second user";
  fs::create_directory(path("theirs"));
  write("theirs/file", "theirs");
  fs::create_symlink(path("theirs/file"), path("link"));
  ASSERT_EQ(::lchown(path("link").c_str(), 65534, 65534), 0);
  Os2Error error = kNoError;
  auto staged = StagedFile::create(path("link"), false, &error);
  if (staged) {
    staged->write("mine", 4);
    staged->commit();
  }
  EXPECT_FALSE(staged);
  EXPECT_EQ(error, kAccessDenied);
  EXPECT_EQ(read("theirs/file"), "theirs");
  EXPECT_EQ(std::distance(fs::directory_iterator(path("theirs")), fs::directory_iterator()), 1);
}

TEST_F(TransferFiles, RefusedTargetsAndSources) {
  fs::create_directory(path("sub"));
  Os2Error error = kNoError;
  EXPECT_FALSE(StagedFile::create(path("sub"), false, &error));
  EXPECT_EQ(error, kAccessDenied);
  EXPECT_FALSE(StagedFile::create(path("missing/dir/file"), false, &error));
  EXPECT_NE(error, kNoError);
  EXPECT_FALSE(SourceFile::open(path("nothing"), &error));
  EXPECT_EQ(error, kFileNotFound);
  EXPECT_FALSE(SourceFile::open(path("sub"), &error));
  EXPECT_EQ(error, kAccessDenied);
}

// A process that has ended, so that its PID names no process now.
pid_t endedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A program killed while it received a file leaves its staged file: the next file staged for
// the same target removes the ones whose process has gone, and only those.
TEST_F(TransferFiles, StagingRemovesTheStagedFilesOfEndedProcesses) {
  const std::string ended = std::to_string(endedProcess());
  const std::string living = std::to_string(::getppid());
  std::vector<std::string> removed = {".target.part-" + ended + "-0",
                                      ".target.part-" + ended + "-17"};
  std::vector<std::string> kept = {".target.part-" + living + "-0",
                                   ".other.part-" + ended + "-0",
                                   ".target.part-" + ended + "-x",
                                   ".target.part-" + ended,
                                   ".target.part--0",
                                   "target.part-" + ended + "-0"};
  for (const std::string& name : removed) write(name.c_str(), "partial");
  for (const std::string& name : kept) write(name.c_str(), "partial");
  if (::geteuid() == 0) {
    // Another user's staged file is theirs to remove.
    kept.push_back(".target.part-" + ended + "-1");
    write(kept.back().c_str(), "partial");
    ASSERT_EQ(::chown(path(kept.back().c_str()).c_str(), 65534, 65534), 0);
  }
  Os2Error error;
  auto staged = StagedFile::create(path("target"), false, &error);
  ASSERT_TRUE(staged);
  ASSERT_EQ(staged->commit(), kNoError);
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
}

TEST_F(TransferFiles, ASourceReadsToItsEnd) {
  write("data", "abcdef");
  Os2Error error;
  auto source = SourceFile::open(path("data"), &error);
  ASSERT_TRUE(source);
  // Four bytes of buffer against six of data give a full read of 4, a short one of 2, then 0 for
  // the end.
  char buffer[4];
  EXPECT_EQ(source->read(buffer, sizeof buffer), 4);
  EXPECT_EQ(source->read(buffer, sizeof buffer), 2);
  EXPECT_EQ(source->read(buffer, sizeof buffer), 0);
}

}  // namespace
}  // namespace platform
