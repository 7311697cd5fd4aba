// COPY_PS_TO_CLIPBOARD (35) and PASTE_CLIPBOARD_TO_PS (36) on the demo host: without a display
// they answer 10 with the reason on standard error, after the checks of their own arguments;
// under an X server of the test's own (Xvfb) with xclip, the PS's text goes to the clipboard
// and the clipboard's text into the PS.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/program_feed.h"
#include "tests/ehllapi/session_test.h"

extern char** environ;

namespace ehllapi {
namespace {

using testing_support::kUserField;
using testing_support::SessionFixture;
using testing_support::Transport;

// The displays as the test found them, put back at its end.
class Displays {
 public:
  Displays() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name,
                          value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~Displays() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct NoDisplayCase {
  const char* name;
  std::uint16_t function;
  std::uint16_t length;
  std::uint16_t position;
  std::uint16_t rc;
  const char* stderrHas;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) {
  *os << c.name;
}

class ClipboardWithoutDisplay : public SessionFixture,
                                public testing::WithParamInterface<NoDisplayCase> {};

TEST_P(ClipboardWithoutDisplay, Answers) {
  const NoDisplayCase& t = GetParam();
  Displays none;
  useHost(Transport::InMemory);
  connect();
  testing::internal::CaptureStderr();
  EXPECT_EQ(c.call(t.function, "", t.length, t.position).rc, t.rc);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find(t.stderrHas), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ClipboardWithoutDisplay,
    testing::Values(
        NoDisplayCase{"CopyNotAvailable", HLLAPI_COPY_PS_TO_CLIPBOARD, 80, 1, HLLAPI_RC_UNSUPPORTED,
                      "COPY_PS_TO_CLIPBOARD: no desktop clipboard: neither WAYLAND_DISPLAY nor "
                      "DISPLAY is set"},
        NoDisplayCase{"PasteNotAvailable", HLLAPI_PASTE_CLIPBOARD_TO_PS, 8, kUserField,
                      HLLAPI_RC_UNSUPPORTED, "PASTE_CLIPBOARD_TO_PS: no desktop clipboard"},
        NoDisplayCase{"CopyPastTheEnd", HLLAPI_COPY_PS_TO_CLIPBOARD, 2, 1920,
                      HLLAPI_RC_BAD_PARAMETER, ""},
        NoDisplayCase{"CopyOfNothing", HLLAPI_COPY_PS_TO_CLIPBOARD, 0, 1, HLLAPI_RC_BAD_PARAMETER,
                      ""},
        NoDisplayCase{"CopyOffThePs", HLLAPI_COPY_PS_TO_CLIPBOARD, 1, 0, HLLAPI_RC_BAD_POSITION,
                      ""},
        NoDisplayCase{"PasteOfNothing", HLLAPI_PASTE_CLIPBOARD_TO_PS, 0, 1, HLLAPI_RC_BAD_PARAMETER,
                      ""},
        NoDisplayCase{"PasteOffThePs", HLLAPI_PASTE_CLIPBOARD_TO_PS, 8, 1921,
                      HLLAPI_RC_BAD_POSITION, ""}),
    [](const testing::TestParamInfo<NoDisplayCase>& param) {
      return std::string(param.param.name);
    });

TEST(ClipboardWithoutConnection, AnswersOne) {
  testing_support::Caller c;
  ASSERT_EQ(c.call(HLLAPI_RESET_SYSTEM, "").rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_COPY_PS_TO_CLIPBOARD, "", 80, 1).rc, HLLAPI_RC_NOT_CONNECTED);
  EXPECT_EQ(c.call(HLLAPI_PASTE_CLIPBOARD_TO_PS, "", 8, 1).rc, HLLAPI_RC_NOT_CONNECTED);
}

// An X server of the test's own; it tells its display number on a pipe once it takes
// connections.
class ClipboardUnderXvfb : public SessionFixture {
 protected:
  void SetUp() override {
    if (platform::feedProgram({"xclip", "-version"}, "", 10000).end != platform::FedEnd::Exited)
      GTEST_SKIP() << "xclip is not installed (scripts/install-deps installs it)";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    const std::string fd = std::to_string(ready[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (spawned != 0) {
      ::close(ready[0]);
      server_ = -1;
      GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    }
    std::string number;
    char ch;
    while (::read(ready[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    displays_ = std::make_unique<Displays>();
    setenv("DISPLAY", (":" + number).c_str(), 1);
    useHost(Transport::InMemory);
    connect();
  }
  void TearDown() override {
    SessionFixture::TearDown();
    displays_.reset();
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }

  std::string clipboard() {
    return platform::feedProgram({"xclip", "-selection", "clipboard", "-out"}, "", 10000,
                                 platform::FedOutput::StandardOutput)
        .output;
  }
  void setClipboard(const std::string& utf8) {
    ASSERT_EQ(platform::feedProgram({"xclip", "-selection", "clipboard", "-in"}, utf8, 10000,
                                    platform::FedOutput::None)
                  .status,
              0);
  }

  pid_t server_ = -1;
  std::unique_ptr<Displays> displays_;
};

TEST_F(ClipboardUnderXvfb, TheTextGoesToTheClipboardAndComesBack) {
  const testing_support::Result title = c.call(HLLAPI_SEARCH_PS, "TALVOR DEMONSTRATION HOST");
  ASSERT_EQ(title.rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.call(HLLAPI_COPY_PS_TO_CLIPBOARD, "", 25, title.length).rc, HLLAPI_RC_OK);
  EXPECT_EQ(clipboard(), "TALVOR DEMONSTRATION HOST");

  setClipboard(
      "Gr\xc3\xbc\xc3\x9f"
      "e\n");
  EXPECT_EQ(c.call(HLLAPI_PASTE_CLIPBOARD_TO_PS, "", 8, kUserField).rc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_COPY_PS_TO_STR, "", 5, kUserField).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(0, 5),
            "Gr\xfc\xdf"
            "e");

  setClipboard("DEMOTOOLONG");
  EXPECT_EQ(c.call(HLLAPI_PASTE_CLIPBOARD_TO_PS, "", 4, kUserField).rc, HLLAPI_RC_TRUNCATED);
  ASSERT_EQ(c.call(HLLAPI_COPY_PS_TO_STR, "", 5, kUserField).rc, HLLAPI_RC_OK);
  EXPECT_EQ(c.text(0, 5),
            "DEMO"
            "e");
  // A protected position takes nothing.
  EXPECT_EQ(c.call(HLLAPI_PASTE_CLIPBOARD_TO_PS, "", 4, 1).rc, HLLAPI_RC_INHIBITED);
}

}  // namespace
}  // namespace ehllapi
