#include "demohost/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "demohost/embedded.h"
#include "platform/descriptor_limit.h"
#include "tests/demohost/client_script.h"
#include "tests/demohost/terminal_client.h"

namespace demohost {
namespace {

using namespace demohost::test;

// The host on a loopback port, served by its own thread.
class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, which is then read back from the text after the
    // last colon.
    platform::SocketResult l = platform::listenTcp("127.0.0.1", 0);
    ASSERT_TRUE(l.ok()) << l.error.text();
    std::string where = platform::localAddress(l.value);
    port_ = uint16_t(std::stoi(where.substr(where.rfind(':') + 1)));
    server_ = std::make_unique<Server>(config_, [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back(line);
      logged_.notify_all();
    });
    server_->addListener(l.value, nullptr);
    thread_ = std::thread([this] { server_->run(stop_.fd()); });
  }
  void TearDown() override {
    // The ring is what makes run() return, so it has to come before the join. If SetUp stopped
    // early there is no thread to join; one left joinable at destruction would end the whole
    // program.
    stop_.ring();
    if (thread_.joinable()) thread_.join();
  }
  std::unique_ptr<TerminalClient> connect() {
    platform::SocketResult c = platform::connectTcp("127.0.0.1", port_);
    EXPECT_TRUE(c.ok()) << c.error.text();
    // The client owns the descriptor from here on and closes it when destroyed.
    return std::make_unique<TerminalClient>(c.value);
  }
  // Negotiates classic TN3270 and logs on; true when the READY screen came.
  static bool logOn(TerminalClient& t) {
    t.send(classicNegotiation("IBM-3278-2"));
    auto logon = t.record();
    if (!logon || visibleText(*logon).find("TALVOR") == std::string::npos) return false;
    // 7D is the Enter key. The logon screen has to be read first, or record() would return it in
    // place of the answer.
    t.send(wire(readModified(0x7D, 0, {{logonUser(), "DEMO"}, {logonPassword(), "DEMO"}})));
    auto ready = t.record();
    return ready && visibleText(*ready).find("READY") != std::string::npos;
  }
  // A client whose socket is bound to a local address of its own (any of 127.0.0.0/8).
  std::unique_ptr<TerminalClient> connectFrom(const char* address) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    // The port stays 0, so the system picks the source port and many clients can share one
    // address.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &from.sin_addr);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0) << address;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0) << address;
    return std::make_unique<TerminalClient>(fd);
  }
  // Waits (with a generous limit) until the host has logged `count` lines containing `part`.
  bool waitForLogs(const std::string& part, size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is also tested before the first wait, so lines logged before the call count.
    return logged_.wait_for(lock, std::chrono::seconds(30), [&] {
      return size_t(std::count_if(log_.begin(), log_.end(), [&](const std::string& l) {
               return l.find(part) != std::string::npos;
             })) >= count;
    });
  }
  // Looks once without waiting, so it suits lines that must precede something the test has already
  // seen.
  bool logged(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  // Waits (with a generous limit) until the host has logged a line containing `part`.
  bool waitForLog(const std::string& part) {
    std::unique_lock<std::mutex> lock(mutex_);
    return logged_.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const auto& l : log_)
        if (l.find(part) != std::string::npos) return true;
      return false;
    });
  }

  HostConfig config_;
  uint16_t port_ = 0;
  platform::Waker stop_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable logged_;
  std::vector<std::string> log_;
};

// A host that serves a few hundred sessions at once, the most it is told to.
class ManySessionsTest : public ServerTest {
 protected:
  static constexpr size_t kSessions = 300;
  ManySessionsTest() {
    config_.maxSessions = kSessions;
    platform::raiseOpenFileLimit();  // both ends of every connection are in this process
  }
};

class OneLuServerTest : public ServerTest {
 protected:
  // Google Test constructs the fixture before it calls SetUp, so the server is created with this
  // single name.
  OneLuServerTest() { config_.luNames = {"ONLYLU"}; }
};

TEST_F(ServerTest, ServesSeveralSessionsAtOnceWithTheirOwnLus) {
  auto a = connect();
  auto b = connect();
  ASSERT_TRUE(logOn(*a));
  ASSERT_TRUE(logOn(*b));
  EXPECT_TRUE(logged("LU DEMOLU01"));
  EXPECT_TRUE(logged("LU DEMOLU02"));
}

// Every session logs on and stays; one more is refused with a line that says why, the others
// still answer, and a place that comes free takes a new session again.
TEST_F(ManySessionsTest, ServesAsManyAsToldAndRefusesOneMore) {
  std::vector<std::unique_ptr<TerminalClient>> sessions;
  for (size_t i = 0; i < kSessions; ++i) {
    sessions.push_back(connect());
    ASSERT_TRUE(logOn(*sessions.back())) << "session " << i + 1;
  }
  EXPECT_TRUE(logged("LU DEMOL300"));
  auto extra = connect();
  EXPECT_TRUE(extra->closedByHost());
  EXPECT_TRUE(logged("refused, 300 sessions already, the most it serves (--max-sessions)"));
  for (size_t i : {size_t(0), kSessions / 2, kSessions - 1}) {
    sessions[i]->send(wire(readModified(0x7D, 0, {})));
    EXPECT_TRUE(sessions[i]->record()) << "session " << i + 1;
  }
  sessions.front().reset();
  ASSERT_TRUE(waitForLog("closed by the client"));
  auto again = connect();
  EXPECT_TRUE(logOn(*again));
}

TEST_F(ServerTest, BadClientsCostOnlyTheirOwnSession) {
  auto silent = connect();  // never answers negotiation
  auto garbage = connect();
  // The last two bytes, FF FA, open a telnet subnegotiation that no FF F0 closes, so the 100000
  // bytes sent next arrive inside it.
  garbage->send(hex("FF FB 28 FF FA 28 02 07 00 01 02 FF F0 FF FF FF 00 FF FA"));
  std::vector<uint8_t> flood(100000, 0x41);
  garbage->send(flood);
  auto vanishing = connect();
  vanishing->send(classicNegotiation("IBM-3278-2"));
  vanishing.reset();  // gone before reading its screen
  auto good = connect();
  EXPECT_TRUE(logOn(*good));
  // The malformed client stays connected through the first logon and leaves before the second, so
  // both its presence and its departure are covered.
  garbage.reset();
  auto next = connect();
  EXPECT_TRUE(logOn(*next));
}

TEST_F(OneLuServerTest, TheLuOfAClosedSessionIsFreeAgain) {
  auto first = connect();
  ASSERT_TRUE(logOn(*first));
  auto second = connect();
  second->send(classicNegotiation("IBM-3278-2"));
  EXPECT_TRUE(second->closedByHost());
  EXPECT_TRUE(waitForLog("negotiation failed: no LU free"));
  first.reset();
  // The host notices the hang-up on its own thread; a client connecting before this line is logged
  // could find ONLYLU still taken.
  ASSERT_TRUE(waitForLog("closed by the client"));
  auto third = connect();
  EXPECT_TRUE(logOn(*third));
}

TEST_F(ServerTest, Pf3EndsTheSessionAndTheHostCloses) {
  auto t = connect();
  t->send(classicNegotiation("IBM-3278-2"));
  ASSERT_TRUE(t->record());
  // F3 is the PF3 key and 40 40 the cursor address 0.
  t->send(wire(hex("F3 40 40")));
  EXPECT_TRUE(t->closedByHost());
}

TEST(EmbeddedHost, SpeaksTn3270OnAnInMemoryConnectionAndStopsCleanly) {
  std::string error;
  // The log and its mutex are declared before the host, so they still exist while the host is
  // destroyed.
  std::vector<std::string> log;
  std::mutex mutex;
  auto host = startEmbedded(HostConfig{}, error, [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(line);
  });
  ASSERT_TRUE(host) << error;
  TerminalClient t(host->clientFd());
  t.send(tn3270eNegotiation("IBM-3278-2", hex("02")));
  auto logon = t.record();
  ASSERT_TRUE(logon);
  EXPECT_NE(visibleText(*logon).find("TALVOR DEMONSTRATION HOST"), std::string::npos);
  host->stop();
  EXPECT_TRUE(t.closedByHost());
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("embedded: TN3270E IBM-3278-2"), std::string::npos);
}

TEST(EmbeddedHost, EndsWhenTheCallerHangsUp) {
  std::string error;
  auto host = startEmbedded(HostConfig{}, error);
  ASSERT_TRUE(host) << error;
  // The test closes the descriptor itself, so no TerminalClient may own it: its destructor would
  // close the same number again.
  platform::closeFd(host->clientFd());
  host->stop();  // returns: the thread has nothing left to serve or is told to stop
  SUCCEED();
}

// Connections that never negotiate, from one address: past a few, the host refuses more from
// that address, and a client from another address still gets in and logs on.
TEST_F(ServerTest, HalfOpenConnectionsFromOneAddressDoNotBlockAnother) {
  const size_t opened = Server::kMaxNegotiatingPerAddress + 256;
  std::vector<std::unique_ptr<TerminalClient>> silent;
  for (size_t i = 0; i < opened; ++i) silent.push_back(connectFrom("127.0.0.1"));
  ASSERT_TRUE(waitForLogs("still negotiating", opened - Server::kMaxNegotiatingPerAddress));
  EXPECT_TRUE(logged("refused, 8 connections from 127.0.0.1 still negotiating"));
  auto other = connectFrom("127.0.0.2");
  EXPECT_TRUE(logOn(*other));
  // One of the address's own that negotiates is served as well, once a place is free.
  silent.front().reset();
  ASSERT_TRUE(waitForLog("closed by the client"));
  auto again = connectFrom("127.0.0.1");
  EXPECT_TRUE(logOn(*again));
}

TEST_F(ServerTest, RepeatedWrongPasswordsCloseTheConnection) {
  auto t = connect();
  t->send(classicNegotiation("IBM-3278-2"));
  ASSERT_TRUE(t->record());
  for (int i = 1; i <= DemoApplication::kMaxFailedLogons; ++i) {
    t->send(wire(readModified(0x7D, 0, {{logonUser(), "DEMO"}, {logonPassword(), "GUESS"}})));
    auto reply = t->record();
    ASSERT_TRUE(reply) << i;
    // With a limit of 5, attempts 1 to 4 get DEMO002E and the session goes on. The fifth gets
    // DEMO006E, and that screen must still arrive before the connection closes.
    const char* expected = i < DemoApplication::kMaxFailedLogons ? "DEMO002E" : "DEMO006E";
    EXPECT_NE(visibleText(*reply).find(expected), std::string::npos) << visibleText(*reply);
  }
  EXPECT_TRUE(t->closedByHost());
  EXPECT_TRUE(waitForLog("session ended: 5 failed logons"));
}

}  // namespace
}  // namespace demohost
