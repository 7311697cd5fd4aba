#include "tn3270/session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/poll_wait.h"
#include "tests/support/fake_host.h"

namespace tn3270 {
namespace {

using namespace std::chrono_literals;
using test::ascii;
using test::concat;
using test::FakeHost;
using test::hex;
using test::toHex;

// How a session's connection is kept: by its own thread, or by the caller's event loop (here
// a thread of the test's that drives it as a program holding many sessions would).
enum class Keeper { OwnThread, CallersLoop };

std::string keeperName(const testing::TestParamInfo<Keeper>& keeper) {
  return keeper.param == Keeper::OwnThread ? "OwnThread" : "CallersLoop";
}

// A session on one end of a socketpair and a scripted host on the other, negotiated to
// classic TN3270; every case runs with each keeper.
class SessionTest : public testing::TestWithParam<Keeper> {
 protected:
  void open(SessionOptions options = {}) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    host = std::make_unique<FakeHost>(fds[0]);
    std::string error;
    options.ownThread = GetParam() == Keeper::OwnThread;
    session = Session::adopt(fds[1], options, &error);
    ASSERT_TRUE(session) << error;
    if (!options.ownThread) driver = std::thread([this] { drive(); });
    host->send("FF FD 18");
    EXPECT_EQ(host->readExactly(3), "FF FB 18");
    host->send("FF FA 18 01 FF F0");
    host->readUntil(hex("FF F0"));
    host->send("FF FD 19 FF FB 19 FF FD 00 FF FB 00");
    EXPECT_EQ(host->readExactly(12), "FF FB 19 FF FD 19 FF FB 00 FF FD 00");
  }

  // A logon panel: user id field data at 6..18 (cursor at 11), password (non-display) at 81..90.
  void logonPanel() {
    // Erase/Write, with buffer addresses in two bytes of six bits each. The protected attribute at
    // 0 is followed by USER in 1..4, and the unprotected one at 5 opens the user id field. 40 53
    // is address 19, where a protected attribute ends that field. C1 50 is 1 * 64 + 16 = 80, the
    // non-display attribute, and C1 5B is 64 + 27 = 91, the one that ends it. Last, 40 4B sets
    // address 11 and 13 puts the cursor there.
    host->send(
        "F5 C3 1D 60 E4 E2 C5 D9 1D 40 11 40 53 1D 60 11 C1 50 1D 4C 11 C1 5B 1D 60"
        "11 40 4B 13 FF EF");
  }

  void TearDown() override {
    stopDriving.ring();
    if (driver.joinable()) driver.join();
  }

  // The caller's loop: a turn whenever the session has work or its time has come, until it
  // needs no more turns or the case ends.
  void drive() {
    for (;;) {
      const Session::Service due = session->service();
      if (!due.driven) return;
      platform::PollEntry ready[2] = {{session->eventFd(), true, false},
                                      {stopDriving.fd(), true, false}};
      platform::pollWait(ready, due.timeoutMs);
      if (ready[1].readable) return;
    }
  }

  std::unique_ptr<FakeHost> host;
  std::unique_ptr<Session> session;
  platform::Waker stopDriving;
  std::thread driver;
};

INSTANTIATE_TEST_SUITE_P(Keepers, SessionTest,
                         testing::Values(Keeper::OwnThread, Keeper::CallersLoop), keeperName);

TEST_P(SessionTest, LogonRoundTrip) {
  open();
  EXPECT_EQ(session->snapshot().oia.lock, Lock::SystemWait);
  logonPanel();
  ASSERT_EQ(session->waitUntilUnlocked(30s), WaitResult::Satisfied);
  Snapshot shot = session->snapshot();
  EXPECT_EQ(shot.oia.connection, ConnectionState::Tn3270);
  EXPECT_EQ(shot.screen.cursor(), 11);
  EXPECT_EQ(shot.screen.rowText(0, *shot.codePage).substr(0, 5), " USER");
  EXPECT_EQ(session->type("IBMUSER"), InputStatus::Ok);
  EXPECT_EQ(session->press(Key::Tab), InputStatus::Ok);
  EXPECT_EQ(session->type("SECRET"), InputStatus::Ok);
  EXPECT_EQ(session->press(Key::Enter), InputStatus::Ok);
  EXPECT_EQ(session->snapshot().oia.lock, Lock::TerminalWait);
  EXPECT_EQ(host->readRecord(),
            "7D C1 D7 11 40 C6 C9 C2 D4 E4 E2 C5 D9 11 C1 D1 E2 C5 C3 D9 C5 E3 FF EF");
  uint64_t seen = session->snapshot().screenUpdates;
  host->send("F5 C3 D9 C5 C1 C4 E8 FF EF");  // "READY", keyboard restored
  ASSERT_EQ(session->waitForUpdate(seen, UINT64_MAX - 1, 30s), WaitResult::Satisfied);
  ASSERT_EQ(session->waitUntilUnlocked(30s), WaitResult::Satisfied);
  EXPECT_EQ(session->snapshot().screen.rowText(0, defaultCodePage()).substr(0, 5), "READY");
}

TEST_P(SessionTest, TimingMarkIsAnsweredWhileTheApplicationIsIdle) {
  open();
  host->send("FF FD 06");
  EXPECT_EQ(host->readExactly(3), "FF FC 06");
}

TEST_P(SessionTest, HostDroppingTheConnectionEndsAWait) {
  open();
  logonPanel();
  ASSERT_EQ(session->waitUntilUnlocked(30s), WaitResult::Satisfied);
  session->press(Key::Enter);
  host->readRecord();
  host->closeNow();
  EXPECT_EQ(session->waitUntilUnlocked(60s), WaitResult::Disconnected);
  Snapshot shot = session->snapshot();
  EXPECT_EQ(shot.oia.connection, ConnectionState::Disconnected);
  EXPECT_EQ(shot.oia.lock, Lock::NotConnected);
  EXPECT_FALSE(shot.oia.disconnectReason.empty());
  EXPECT_EQ(session->type("X"), InputStatus::NotConnected);
  EXPECT_EQ(session->waitUntilUnlocked(60s), WaitResult::Disconnected);  // at once
}

TEST_P(SessionTest, WaitTimesOutWhileTheHostKeepsTheKeyboard) {
  open();
  EXPECT_EQ(session->waitUntilUnlocked(1ms), WaitResult::TimedOut);
}

TEST_P(SessionTest, WaitUntilSeesTextArrive) {
  open();
  logonPanel();
  host->send("F1 C3 11 C3 F0 C4 D6 D5 C5 FF EF");  // "DONE" at row 4
  EXPECT_EQ(
      session->waitUntil(
          [](const Snapshot& s) { return s.screen.rowText(3, *s.codePage).substr(0, 4) == "DONE"; },
          30s),
      WaitResult::Satisfied);
}

// A write longer than a read of the socket takes comes in pieces and is applied whole: every
// byte once, in order (the screen holds the last 1920 characters, wrapped).
TEST_P(SessionTest, AWriteLongerThanOneReadIsAppliedWhole) {
  open();
  logonPanel();
  ASSERT_EQ(session->waitUntilUnlocked(30s), WaitResult::Satisfied);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::vector<uint8_t> ebcdic = hex("C1C2C3C4C5C6C7C8C9 D1D2D3D4D5D6D7D8D9 E2E3E4E5E6E7E8E9");
  constexpr size_t kCharacters = 40000;
  std::vector<uint8_t> write = hex("F5 C3");
  std::string screen(1920, ' ');
  for (size_t i = 0; i < kCharacters; ++i) {
    write.push_back(ebcdic[i % 26]);
    screen[i % 1920] = letters[i % 26];
  }
  write.insert(write.end(), {0xFF, 0xEF});
  ASSERT_TRUE(host->send(write));
  auto whole = [&](const Snapshot& s) {
    std::string text;
    for (uint16_t row = 0; row < 24; ++row) text += s.screen.rowText(row, *s.codePage);
    return text == screen;
  };
  EXPECT_EQ(session->waitUntil(whole, 30s), WaitResult::Satisfied);
}

// The text image follows the host's writes and the application's typing, and always matches
// the snapshot's screen.
TEST_P(SessionTest, ScreenImageFollowsHostWritesAndTyping) {
  open();
  auto imageText = [&](uint16_t from, size_t count) {
    std::string text(count, '?');
    session->copyText(from, text);
    return text;
  };
  auto screenText = [&] {
    Snapshot shot = session->snapshot();
    std::string text;
    for (uint16_t row = 0; row < shot.screen.rows(); ++row)
      text += shot.screen.rowText(row, *shot.codePage);
    return text;
  };
  logonPanel();
  ASSERT_EQ(session->waitUntilUnlocked(30s), WaitResult::Satisfied);
  EXPECT_EQ(imageText(0, 1920), screenText());
  EXPECT_EQ(imageText(0, 5), " USER");
  ImageHeader header = session->header();
  EXPECT_EQ(header.cursor, 11);
  EXPECT_EQ(header.lock, Lock::None);
  EXPECT_EQ(header.connection, ConnectionState::Tn3270);

  EXPECT_EQ(session->type("IBM"), InputStatus::Ok);
  EXPECT_EQ(imageText(11, 3), "IBM");
  EXPECT_EQ(session->header().cursor, 14);
  EXPECT_EQ(session->putText(15, "XY"), InputStatus::Ok);
  EXPECT_EQ(imageText(14, 3), " XY");
  EXPECT_EQ(imageText(0, 1920), screenText());

  // Copies past the end of the screen stop there; the rest of the buffer stays as it was.
  EXPECT_EQ(imageText(1918, 4), "  ??");

  uint64_t seen = session->header().screenUpdates;
  host->send("F5 C3 D9 C5 C1 C4 E8 FF EF");  // "READY" on a cleared screen
  ASSERT_EQ(session->waitForUpdate(seen, UINT64_MAX - 1, 30s), WaitResult::Satisfied);
  EXPECT_EQ(imageText(0, 7), "READY  ");
  EXPECT_EQ(imageText(0, 1920), screenText());
  EXPECT_GT(session->header().screenUpdates, seen);

  session->close();
  EXPECT_EQ(session->header().connection, ConnectionState::Disconnected);
  EXPECT_EQ(session->header().lock, Lock::NotConnected);
}

TEST_P(SessionTest, CloseDisconnectsAndTheHostSeesTheEnd) {
  open();
  session->close();
  EXPECT_EQ(session->snapshot().oia.connection, ConnectionState::Disconnected);
  EXPECT_EQ(host->readRecord(), "");  // end of stream
}

TEST_P(SessionTest, CloseEndsEvenWhenTheHostStopsReading) {
  open();
  // Each Read Buffer is answered with the whole screen; the host reads none of them, so the
  // socket fills and the session's writer blocks.
  std::vector<uint8_t> reads;
  for (int i = 0; i < 3000; ++i) reads.insert(reads.end(), {0xF2, 0xFF, 0xEF});
  host->send(reads);
  host->readExactly(100);  // the answers have begun to flow: the writer is at work
  session->close();        // must return
  EXPECT_EQ(session->snapshot().oia.connection, ConnectionState::Disconnected);
}

TEST_P(SessionTest, TraceShowsOrdersButNeverTheNonDisplayField) {
  std::string path = testing::TempDir() + "tn3270_trace_" + std::to_string(::getpid()) + ".txt";
  std::remove(path.c_str());
  SessionOptions o;
  o.traceFile = path;
  open(o);
  logonPanel();
  ASSERT_EQ(session->waitUntilUnlocked(30s), WaitResult::Satisfied);
  session->type("IBMUSER");
  session->press(Key::Tab);
  session->type("PASSWORD9");
  session->press(Key::Enter);
  host->readRecord();
  session->close();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string trace = text.str();
  EXPECT_NE(trace.find("EraseWrite WCC(reset,restore,resetMDT)"), std::string::npos) << trace;
  EXPECT_NE(trace.find("SF(unprotected,nondisplay)"), std::string::npos) << trace;
  EXPECT_NE(trace.find("'IBMUSER'"), std::string::npos) << trace;
  EXPECT_NE(trace.find("hidden"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("PASSWORD"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("D7 C1 E2 E2"), std::string::npos) << trace;  // not in hex either
  // Every record starts with the time of day and its direction.
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\d\d:\d\d:\d\d\.\d{3} [<>.] )"))) << line;
  }
  std::remove(path.c_str());
}

// nop=1: a session left alone sends Telnet NOPs, and the trace shows them.
TEST_P(SessionTest, AQuietSessionSendsNops) {
  std::string path = testing::TempDir() + "tn3270_nop_" + std::to_string(::getpid()) + ".txt";
  std::remove(path.c_str());
  SessionOptions o;
  o.traceFile = path;
  o.nopInterval = 1s;
  open(o);
  logonPanel();
  ASSERT_EQ(session->waitUntilUnlocked(30s), WaitResult::Satisfied);
  EXPECT_EQ(toHex(host->readUntil(hex("FF F1"))), "FF F1");
  EXPECT_EQ(toHex(host->readUntil(hex("FF F1"))), "FF F1") << "and again while it stays quiet";
  session->close();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(std::regex_search(text.str(), std::regex(R"(\d{3} > NOP\n)"))) << text.str();
  std::remove(path.c_str());
}

// While a caller waits, the host's records may be read by the waiting thread itself rather
// than the session's own. Whoever reads them, the session's duties go on. The host sends in
// these cases from inside the wait's first check (made under the session's lock), so that
// the record arrives while the caller waits.
class WhileACallerWaits : public SessionTest {
 protected:
  // Waits for a screen update; the host sends `bytes` as the wait begins.
  WaitResult waitSending(const char* bytes, std::chrono::milliseconds timeout = 30s) {
    uint64_t seen = session->header().screenUpdates;
    bool sent = false;
    return session->waitForState(
        [&](const ImageHeader& h) {
          if (!sent) host->send(bytes);
          sent = true;
          return h.screenUpdates > seen;
        },
        timeout);
  }

  void loggedOn(SessionOptions options = {}) {
    open(options);
    logonPanel();
    ASSERT_EQ(session->waitUntilUnlocked(30s), WaitResult::Satisfied);
  }

  static constexpr const char* kReady = "F5 C3 D9 C5 C1 C4 E8 FF EF";  // "READY", restored
};

INSTANTIATE_TEST_SUITE_P(Keepers, WhileACallerWaits,
                         testing::Values(Keeper::OwnThread, Keeper::CallersLoop), keeperName);

// A timing mark is answered, and the listener hears of the write that ends the wait.
TEST_P(WhileACallerWaits, TimingMarksAreAnsweredAndTheListenerIsTold) {
  struct Recorder : ChangeListener {
    explicit Recorder(Session& s) : session(s) {}
    void sessionChanged() override { lastSeen = session.header().screenUpdates; }
    Session& session;
    std::atomic<uint64_t> lastSeen{0};
  };
  loggedOn();
  Recorder recorder(*session);
  session->setChangeListener(&recorder);
  std::thread hostSide([&] {
    EXPECT_EQ(host->readExactly(3), "FF FC 06");
    host->send(kReady);
  });
  EXPECT_EQ(waitSending("FF FD 06"), WaitResult::Satisfied);
  hostSide.join();
  EXPECT_EQ(recorder.lastSeen, session->header().screenUpdates);
  session->setChangeListener(nullptr);
}

// nop=1: the NOPs go on while a caller waits for a host that stays quiet.
TEST_P(WhileACallerWaits, NopsGoOn) {
  SessionOptions o;
  o.nopInterval = 1s;
  loggedOn(o);
  std::thread hostSide([&] {
    EXPECT_EQ(toHex(host->readUntil(hex("FF F1"))), "FF F1");
    host->send(kReady);
  });
  EXPECT_EQ(waitSending(""), WaitResult::Satisfied);
  hostSide.join();
}

// Two waits, one host write that satisfies both: whichever reads it, both end.
TEST_P(WhileACallerWaits, AnotherWaitIsWokenByTheWriteItReads) {
  loggedOn();
  uint64_t seen = session->header().screenUpdates;
  std::atomic<int> entered{0};
  auto waitForUpdate = [&] {
    bool first = true;
    return session->waitForState(
        [&](const ImageHeader& h) {
          if (first && ++entered == 2) host->send(kReady);
          first = false;
          return h.screenUpdates > seen;
        },
        30s);
  };
  WaitResult other;
  std::thread second([&] { other = waitForUpdate(); });
  EXPECT_EQ(waitForUpdate(), WaitResult::Satisfied);
  second.join();
  EXPECT_EQ(other, WaitResult::Satisfied);
}

// Input from another thread that satisfies the wait ends it; close() from another thread ends
// a wait with Disconnected.
TEST_P(WhileACallerWaits, OtherThreadsInputAndCloseEndIt) {
  loggedOn();
  std::promise<void> waiting;
  std::thread mover([&, entered = waiting.get_future()] {
    entered.wait();
    session->moveCursor(100);
  });
  bool first = true;
  EXPECT_EQ(session->waitForState(
                [&](const ImageHeader& h) {
                  if (first) waiting.set_value();
                  first = false;
                  return h.cursor == 100;
                },
                30s),
            WaitResult::Satisfied);
  mover.join();

  std::promise<void> locked;
  std::thread closer([&, entered = locked.get_future()] {
    entered.wait();
    session->close();
  });
  session->press(Key::Enter);  // the keyboard stays locked: the host never answers
  host->readRecord();
  first = true;
  EXPECT_EQ(session->waitForState(
                [&](const ImageHeader& h) {
                  if (first) locked.set_value();
                  first = false;
                  return h.lock == Lock::None;
                },
                60s),
            WaitResult::Disconnected);
  closer.join();
  EXPECT_EQ(host->readRecord(), "");  // end of stream
}

// A listening socket on a loopback address of either family, port chosen by the system.
struct Listener {
  explicit Listener(int family) {
    fd = ::socket(family, SOCK_STREAM, 0);
    sockaddr_storage ss{};
    socklen_t len;
    if (family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_loopback;
      len = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&ss);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof *a;
    }
    // Stops at the first call that fails, so ok stays false where the machine has no address of
    // this family. The port in the zeroed address is 0, which lets the system choose one.
    ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0 && ::listen(fd, 1) == 0;
    if (ok) {
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
      // getsockname has put the chosen port into ss, in network byte order.
      port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                      : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    }
  }
  ~Listener() { ::close(fd); }
  int fd;
  bool ok = false;
  uint16_t port = 0;
};

TEST(SessionOpen, ConnectsOverIpv4AndIpv6) {
  // IPv4 comes first: the skip below leaves the whole test, so a machine without IPv6 has still
  // checked IPv4 by then.
  for (auto [family, host] : {std::pair{AF_INET, "127.0.0.1"}, std::pair{AF_INET6, "[::1]"}}) {
    Listener l(family);
    if (!l.ok) GTEST_SKIP() << "no loopback address for " << host;
    std::string error;
    std::optional<Target> t =
        parseTarget(std::string("tn3270://") + host + ":" + std::to_string(l.port), &error);
    ASSERT_TRUE(t) << error;
    // The system completes the connection while it is still in the listen queue, so this returns
    // before accept is called and one thread can play both sides.
    std::unique_ptr<Session> s = Session::open(*t, SessionOptions{}, &error);
    ASSERT_TRUE(s) << error;
    FakeHost h(::accept(l.fd, nullptr, nullptr));
    h.send("FF FD 18");
    EXPECT_EQ(h.readExactly(3), "FF FB 18") << host;
  }
}

TEST(SessionOpen, ConnectTimeOutEndsAHangingConnect) {
  // A listener whose queue is full drops further SYNs, so the connect hangs.
  Listener l(AF_INET);
  ASSERT_TRUE(l.ok);
  ::listen(l.fd, 0);
  // Connections that are never accepted and take up the queue. They are non-blocking, so the ones
  // that find it full do not hold up the test.
  std::vector<int> fillers;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(l.port);
  for (int i = 0; i < 4; ++i) {
    int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  SessionOptions o;
  // Well below the system's own limit for a connect, so it has to be the option that ends the
  // attempt.
  o.connectTimeout = 300ms;
  std::string error;
  std::optional<Target> t = parseTarget("tn3270://127.0.0.1:" + std::to_string(l.port), &error);
  EXPECT_EQ(Session::open(*t, o, &error), nullptr);
  EXPECT_NE(error.find("timed out"), std::string::npos) << error;
  // Closed only after the attempt, since they have to fill the queue while it runs.
  for (int f : fillers) ::close(f);
}

TEST(SessionOpen, UnreachableHostGivesAReason) {
  std::string error;
  // Port 1 is one where no server is expected, so the connection is refused at once.
  std::optional<Target> t = parseTarget("tn3270://127.0.0.1:1", &error);
  ASSERT_TRUE(t);
  EXPECT_EQ(Session::open(*t, SessionOptions{}, &error), nullptr);
  EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
}

TEST(SessionOpen, UnknownHostNameGivesAReason) {
  std::string error;
  // Names under .invalid are reserved and never resolve.
  std::optional<Target> t = parseTarget("tn3270://no-such-host.invalid", &error);
  SessionOptions o;
  o.connectTimeout = 5s;  // a lookup that hangs is given up too
  EXPECT_EQ(Session::open(*t, o, &error), nullptr);
  EXPECT_NE(error.find("cannot resolve no-such-host.invalid"), std::string::npos) << error;
}

TEST(SessionOpen, UnwritableTraceFileIsReported) {
  SessionOptions o;
  o.traceFile = "/nonexistent-dir/trace.txt";
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  std::string error;
  // A trace that cannot be written stops the session from starting, instead of letting it run
  // untraced.
  EXPECT_EQ(Session::adopt(fds[1], o, &error), nullptr);
  EXPECT_NE(error.find("trace"), std::string::npos);
  ::close(fds[0]);
}

}  // namespace
}  // namespace tn3270
