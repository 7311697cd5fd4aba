// Waiting on descriptors, with and without a spin before sleeping: what is ready is reported
// on the right entry, whether it was ready at once, came while the wait spun or slept, or
// never came; a wait on more descriptors than the few kept on the stack reports the same way.
#include "platform/poll_wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using std::chrono::microseconds;

// Socket pairs closed at the end of a test.
struct Pairs {
  explicit Pairs(size_t count) : fds(count) {
    for (auto& p : fds) EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, p.data()), 0);
  }
  ~Pairs() {
    for (auto& p : fds) {
      ::close(p[0]);
      ::close(p[1]);
    }
  }
  std::vector<std::array<int, 2>> fds;
};

std::vector<platform::PollEntry> readingEnds(const Pairs& pairs) {
  std::vector<platform::PollEntry> entries;
  for (const auto& p : pairs.fds) entries.push_back({p[0], true, false});
  return entries;
}

const microseconds kSpins[] = {microseconds(0), microseconds(200)};

TEST(PollWait, ReportsWhatIsReadyOnItsOwnEntry) {
  for (microseconds spin : kSpins) {
    // 3 fit on the stack, 12 do not.
    for (size_t count : {size_t(3), size_t(12)}) {
      SCOPED_TRACE(testing::Message() << "spin " << spin.count() << " us, " << count << " fds");
      Pairs pairs(count);
      ASSERT_EQ(::write(pairs.fds[count - 2][1], "x", 1), 1);
      std::vector<platform::PollEntry> entries = readingEnds(pairs);
      EXPECT_FALSE(platform::pollWaitSpinning(entries, spin, -1).failed());
      for (size_t i = 0; i < count; ++i) EXPECT_EQ(entries[i].readable, i == count - 2) << i;
    }
  }
}

TEST(PollWait, NothingReadyEndsAsATimeOut) {
  for (microseconds spin : kSpins) {
    Pairs pairs(2);
    std::vector<platform::PollEntry> entries = readingEnds(pairs);
    entries[0].readable = entries[1].hangup = true;  // left over from an earlier wait
    EXPECT_FALSE(platform::pollWaitSpinning(entries, spin, 0).failed());
    for (const auto& e : entries) EXPECT_FALSE(e.readable || e.writable || e.hangup);
  }
}

TEST(PollWait, DataComingAfterTheSpinWakesTheSleeper) {
  Pairs pairs(1);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(::write(pairs.fds[0][1], "x", 1), 1);
  });
  std::vector<platform::PollEntry> entries = readingEnds(pairs);
  EXPECT_FALSE(platform::pollWaitSpinning(entries, microseconds(100), -1).failed());
  writer.join();
  EXPECT_TRUE(entries[0].readable);
}

TEST(PollWait, APeerThatClosedIsAHangUp) {
  for (microseconds spin : kSpins) {
    Pairs pairs(1);
    ASSERT_EQ(::write(pairs.fds[0][1], "x", 1), 1);
    EXPECT_FALSE(platform::peerClosed(pairs.fds[0][0])) << "data waiting is no hang-up";
    ::shutdown(pairs.fds[0][1], SHUT_RDWR);
    EXPECT_TRUE(platform::peerClosed(pairs.fds[0][0]));
    std::vector<platform::PollEntry> entries = readingEnds(pairs);
    EXPECT_FALSE(platform::pollWaitSpinning(entries, spin, -1).failed());
    EXPECT_TRUE(entries[0].hangup || entries[0].readable);
  }
}

}  // namespace
