#include "platform/user_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

class UserFileTest : public testing::Test {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/talvor-user-file-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text, mode_t mode) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    ::chmod(path(name).c_str(), mode);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  mode_t mode(const std::string& name) const {
    struct stat st {};
    return ::lstat(path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // Opens the file, writes "new" into it and closes it; the reason when it was refused.
  std::string writeThrough(const std::string& name, UserFileWrite how) const {
    std::string why;
    const int fd = openUserFile(path(name), how, &why);
    if (fd < 0) return why;
    EXPECT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    return "";
  }
  fs::path dir_;
};

// What is already at the name decides: a file of the user's own is written and becomes
// private; anything else is refused with the reason and left as it was.
struct PlantedCase {
  const char* name;
  std::function<void(UserFileTest&)> plant;
  bool needsRoot;  // to give a file to another user
  std::string refusal;
  std::string appended;  // the file's content after an append, when it was written
  std::string emptied;   // and after a write that empties it first
};

void PrintTo(const PlantedCase& c, std::ostream* os) {
  *os << c.name;
}

class UserFileCases : public UserFileTest, public testing::WithParamInterface<PlantedCase> {};

TEST_P(UserFileCases, AreWrittenOrRefused) {
  const PlantedCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to act for a second user";
  for (UserFileWrite how : {UserFileWrite::Append, UserFileWrite::Empty}) {
    SCOPED_TRACE(how == UserFileWrite::Append ? "append" : "empty first");
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    c.plant(*this);
    const mode_t before = mode("f");
    const std::string victim = read("victim");
    EXPECT_EQ(writeThrough("f", how), c.refusal);
    if (c.refusal.empty()) {
      EXPECT_EQ(read("f"), how == UserFileWrite::Append ? c.appended : c.emptied);
      EXPECT_EQ(mode("f"), 0600u);
    } else {
      EXPECT_EQ(mode("f"), before) << "a refused file keeps its mode";
    }
    EXPECT_EQ(read("victim"), victim) << "another's file is never written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, UserFileCases,
    testing::Values(
        PlantedCase{"nothing", [](UserFileTest&) {}, false, "", "new", "new"},
        PlantedCase{"an own file readable by all",
                    [](UserFileTest& u) { u.write("f", "old ", 0644); }, false, "", "old new",
                    "new"},
        PlantedCase{"an own file writable by all",
                    [](UserFileTest& u) { u.write("f", "old ", 0666); }, false, "", "old new",
                    "new"},
        PlantedCase{"a link to another file",
                    [](UserFileTest& u) {
                      u.write("victim", "theirs", 0666);
                      fs::create_symlink(u.path("victim"), u.path("f"));
                    },
                    false, "a symbolic link (not followed)", "", ""},
        PlantedCase{"a link to nowhere",
                    [](UserFileTest& u) { fs::create_symlink(u.path("victim"), u.path("f")); },
                    false, "a symbolic link (not followed)", "", ""},
        PlantedCase{"a link another user planted",
                    [](UserFileTest& u) {
                      u.write("victim", "theirs", 0666);
                      ASSERT_EQ(::chown(u.path("victim").c_str(), kOtherUser, kOtherUser), 0);
                      fs::create_symlink(u.path("victim"), u.path("f"));
                      ASSERT_EQ(::lchown(u.path("f").c_str(), kOtherUser, kOtherUser), 0);
                    },
                    true, "a symbolic link (not followed)", "", ""},
        PlantedCase{"another user's file writable by all",
                    [](UserFileTest& u) {
                      u.write("f", "theirs", 0666);
                      ASSERT_EQ(::chown(u.path("f").c_str(), kOtherUser, kOtherUser), 0);
                    },
                    true, "owned by another user", "", ""},
        PlantedCase{"a directory", [](UserFileTest& u) { fs::create_directory(u.path("f")); },
                    false, "not a regular file", "", ""},
        PlantedCase{"a pipe nobody reads",
                    [](UserFileTest& u) { ASSERT_EQ(::mkfifo(u.path("f").c_str(), 0600), 0); },
                    false, "not a regular file", "", ""}),
    [](const testing::TestParamInfo<PlantedCase>& param) {
      std::string name = param.param.name;
      for (char& c : name) c = c == ' ' || c == '\'' ? '_' : c;
      return name;
    });

// A pipe with a reader would take the writes at once: it is refused all the same.
TEST_F(UserFileTest, APipeWithAReaderIsRefused) {
  ASSERT_EQ(::mkfifo(path("f").c_str(), 0600), 0);
  const int reader = ::open(path("f").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(writeThrough("f", UserFileWrite::Append), "not a regular file");
  ::close(reader);
}

TEST_F(UserFileTest, IsCreatedPrivateWhateverTheUmask) {
  const mode_t old = ::umask(0);
  EXPECT_EQ(writeThrough("f", UserFileWrite::Append), "");
  ::umask(old);
  EXPECT_EQ(mode("f"), 0600u);
}

TEST_F(UserFileTest, AMissingFolderGivesTheSystemsReason) {
  EXPECT_EQ(writeThrough("missing/f", UserFileWrite::Append), "No such file or directory");
}

// The folders of a log: each missing one made private, those there already left as they are;
// a file in the way is refused with the reason.
TEST_F(UserFileTest, FoldersForTheFilesAreMadePrivate) {
  ::mkdir(path("there").c_str(), 0755);
  std::string why;
  ASSERT_TRUE(makeUserFolders(path("there/state/talvor"), &why)) << why;
  EXPECT_EQ(mode("there") & 07777, 0755u);
  EXPECT_EQ(mode("there/state") & 07777, 0700u);
  EXPECT_EQ(mode("there/state/talvor") & 07777, 0700u);
  EXPECT_TRUE(makeUserFolders(path("there/state/talvor"), &why)) << why;
  write("file", "x", 0600);
  EXPECT_FALSE(makeUserFolders(path("file/talvor"), &why));
  EXPECT_NE(why.find(path("file")), std::string::npos) << why;
}

}  // namespace
}  // namespace platform
