// Who reads and writes a session's socket: a waiting caller takes it only when nothing else
// has a claim, a hand-back keeps callers off until the thread has taken it, and a drop waits
// for the reading caller to let go.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tn3270/socket_turns.h"

namespace tn3270 {
namespace {

struct Waiter {
  int id = 0;
};
using Turns = SocketTurns<Waiter, std::string>;

TEST(SocketTurns, ACallerReadsOnlyAPlainSocketThatNothingElseClaims) {
  struct Case {
    const char* what;
    void (*set)(Turns&);
    bool plain;
    bool mayRead;
  };
  const Case cases[] = {
      {"a plain socket, nothing else", [](Turns&) {}, true, true},
      {"a TLS socket", [](Turns&) {}, false, false},
      {"START_TLS under way", [](Turns& t) { t.setUpgrading(true); }, true, false},
      {"START_TLS over",
       [](Turns& t) {
         t.setUpgrading(true);
         t.setUpgrading(false);
       },
       true, true},
      {"the session ends", [](Turns& t) { t.stop(); }, true, false},
      {"a hand-back waits", [](Turns& t) { t.handBack("closed"); }, true, false},
      {"the thread took the hand-back",
       [](Turns& t) {
         t.handBack("x");
         t.takeHandBack();
       },
       true, true},
  };
  for (const Case& c : cases) {
    Turns turns;
    c.set(turns);
    EXPECT_EQ(turns.callerMayRead(c.plain), c.mayRead) << c.what;
    EXPECT_EQ(turns.readerMayGoOn(c.plain), c.mayRead) << c.what;
  }
}

TEST(SocketTurns, OneCallerReadsAtATimeAndTheThreadStandsAside) {
  Turns turns;
  Waiter first{1};
  EXPECT_EQ(turns.reader(), nullptr);
  turns.take(&first);
  EXPECT_EQ(turns.reader(), &first);
  EXPECT_FALSE(turns.callerMayRead(true));  // a second caller waits as the others do
  EXPECT_TRUE(turns.readerMayGoOn(true));
  EXPECT_TRUE(turns.stop());  // the reader is to be woken to let go
  EXPECT_FALSE(turns.readerMayGoOn(true));
  turns.release();
  EXPECT_EQ(turns.reader(), nullptr);
}

TEST(SocketTurns, AHandBackGoesToTheThreadOnce) {
  Turns turns;
  Waiter reader{1};
  turns.take(&reader);
  turns.handBack("the host closed the connection");
  EXPECT_FALSE(turns.readerMayGoOn(true));
  turns.release();
  EXPECT_FALSE(turns.callerMayRead(true));
  EXPECT_EQ(turns.takeHandBack(), "the host closed the connection");
  EXPECT_EQ(turns.takeHandBack(), std::nullopt);
  EXPECT_TRUE(turns.callerMayRead(true));
}

TEST(SocketTurns, ADropWaitsForTheReadingCallerToLetGo) {
  std::mutex mutex;
  Turns turns;
  Waiter reader{1};
  std::atomic<bool> woken{false};
  std::atomic<bool> released{false};
  {
    std::lock_guard<std::mutex> lock(mutex);
    turns.take(&reader);
  }
  // The reader lets go once it is woken, and not before.
  std::thread reading([&] {
    while (!woken) std::this_thread::yield();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_FALSE(turns.readerMayGoOn(true));  // no reading on while the drop waits
    released = true;
    turns.release();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    int wakes = 0;
    turns.drop(lock, [&] {
      ++wakes;
      woken = true;
    });
    EXPECT_TRUE(released);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(turns.reader(), nullptr);
    EXPECT_TRUE(turns.callerMayRead(true));  // the drop is over
  }
  reading.join();
}

TEST(SocketTurns, ADropWithNoReaderWakesNobody) {
  std::mutex mutex;
  Turns turns;
  std::unique_lock<std::mutex> lock(mutex);
  bool woken = false;
  turns.drop(lock, [&] { woken = true; });
  EXPECT_FALSE(woken);
}

TEST(SocketTurns, ACallerWritesItselfOnlyWhenNothingElseIsOnItsWay) {
  struct Case {
    const char* what;
    void (*set)(Turns&);
    bool plain;
    bool nothingQueued;
    bool mayWrite;
  };
  const Case cases[] = {
      {"a plain socket, nothing queued", [](Turns&) {}, true, true, true},
      {"a TLS socket", [](Turns&) {}, false, true, false},
      {"bytes queued before", [](Turns&) {}, true, false, false},
      {"the thread sends", [](Turns& t) { t.setThreadSending(true); }, true, true, false},
      {"the thread has sent",
       [](Turns& t) {
         t.setThreadSending(true);
         t.setThreadSending(false);
       },
       true, true, true},
      {"START_TLS under way", [](Turns& t) { t.setUpgrading(true); }, true, true, false},
      {"the session ends", [](Turns& t) { t.stop(); }, true, true, false},
  };
  for (const Case& c : cases) {
    Turns turns;
    c.set(turns);
    EXPECT_EQ(turns.callerMayWrite(c.plain, c.nothingQueued), c.mayWrite) << c.what;
  }
}

TEST(SocketTurns, ATransferSpinsOnlyWhileTheHostAnswersWithinTheSpin) {
  const std::chrono::microseconds spin{50};
  Turns turns;
  EXPECT_EQ(turns.transferSpin(spin), spin);
  turns.noteTransferSleep(std::chrono::milliseconds(3), spin);
  EXPECT_EQ(turns.transferSpin(spin), std::chrono::microseconds(0));
  turns.noteTransferSleep(std::chrono::microseconds(20), spin);
  EXPECT_EQ(turns.transferSpin(spin), spin);
}

}  // namespace
}  // namespace tn3270
