// The error shape of the system-call wrappers and their two loops: a call made again after an
// interruption, and a write carried on to its end or to the call that failed.
#include "platform/os_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <unistd.h>

#include <vector>

#include "platform/socket_io.h"

namespace {

TEST(RetryInterrupted, CallsAgainOnlyWhileInterrupted) {
  int calls = 0;
  std::vector<int> errors{EINTR, EINTR, EAGAIN};
  int result = platform::retryInterrupted([&] {
    errno = errors[calls++];
    return -1;
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(errno, EAGAIN);

  calls = 0;
  ssize_t n = platform::retryInterrupted([&]() -> ssize_t {
    errno = EINTR;  // left over from an earlier call: a result other than -1 ends the loop
    return ++calls == 1 ? -1 : 7;
  });
  EXPECT_EQ(n, 7);
  EXPECT_EQ(calls, 2);
}

class WriteFully : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
  void TearDown() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(WriteFully, WritesEverythingAndSaysHowMuch) {
  const char text[] = "all of it";
  platform::OsResult<std::size_t> r = platform::writeFully(fds_[1], text, sizeof text);
  ASSERT_TRUE(r.ok()) << r.error.text();
  EXPECT_EQ(r.value, sizeof text);
  char back[sizeof text] = {};
  EXPECT_EQ(::read(fds_[0], back, sizeof back), ssize_t(sizeof text));
  EXPECT_STREQ(back, text);
}

TEST_F(WriteFully, AFailureKeepsTheBytesWrittenBeforeIt) {
  // More than a pipe holds: the write that finds it full fails with EAGAIN.
  int capacity = ::fcntl(fds_[1], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  std::vector<char> data(std::size_t(capacity) * 2, 'x');
  platform::OsResult<std::size_t> r = platform::writeFully(fds_[1], data.data(), data.size());
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.value, std::size_t(capacity));
  EXPECT_EQ(r.error.number, EAGAIN);
  EXPECT_STREQ(r.error.call, "write");
}

TEST(OsError, NamesTheCallAndItsReason) {
  EXPECT_EQ(platform::OsError{}.text(), "");
  EXPECT_FALSE(platform::OsError{}.failed());
  EXPECT_EQ((platform::OsError{"bind", EADDRINUSE}.text()), "bind: Address already in use");
  EXPECT_EQ((platform::OsError{"getaddrinfo", EAI_NONAME}.text()),
            std::string("getaddrinfo: ") + ::gai_strerror(EAI_NONAME));
}

TEST(OsError, ABusyPortIsTheBindThatFailed) {
  platform::SocketResult first = platform::listenTcp("127.0.0.1", 0);
  ASSERT_TRUE(first.ok()) << first.error.text();
  std::string where = platform::localAddress(first.value);
  auto port = std::uint16_t(std::stoi(where.substr(where.rfind(':') + 1)));
  platform::SocketResult second = platform::listenTcp("127.0.0.1", port);
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(second.value, -1);
  EXPECT_STREQ(second.error.call, "bind");
  EXPECT_EQ(second.error.number, EADDRINUSE);
  platform::closeFd(first.value);
}

}  // namespace
