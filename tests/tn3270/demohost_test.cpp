// The engine against the project's demo host, in memory and over TCP: a whole logon.
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "demohost/embedded.h"
#include "demohost/server.h"
#include "platform/poll_wait.h"
#include "platform/socket_io.h"
#include "tn3270/session.h"

namespace tn3270 {
namespace {

using namespace std::chrono_literals;

// Renders the snapshot's rows through its own code page. Each row ends in a newline, so a search
// text matches only when it lies wholly within one row.
std::string screenText(const Snapshot& s) {
  std::string t;
  for (uint16_t r = 0; r < s.screen.rows(); ++r) t += s.screen.rowText(r, *s.codePage) + "\n";
  return t;
}

// Blocks until a snapshot contains the text or a minute passes. A timeout and a lost connection
// both come back as false, so callers print the screen to tell them apart.
bool shows(Session& s, const std::string& text) {
  return s.waitUntil(
             [&](const Snapshot& shot) { return screenText(shot).find(text) != std::string::npos; },
             60s) == WaitResult::Satisfied;
}

// Logs on with the keys a user presses; the READY screen must follow.
void logOn(Session& s, const std::string& password) {
  // A failed ASSERT here returns from logOn alone; the calling test carries on with its own
  // checks.
  ASSERT_EQ(s.waitUntilUnlocked(60s), WaitResult::Satisfied);
  ASSERT_TRUE(shows(s, "TALVOR DEMONSTRATION HOST")) << screenText(s.snapshot());
  EXPECT_EQ(s.type("demo"), InputStatus::Ok);
  // Tab moves from the user name field to the password field, so the order of these keys matters.
  EXPECT_EQ(s.press(Key::Tab), InputStatus::Ok);
  EXPECT_EQ(s.type(password), InputStatus::Ok);
  EXPECT_EQ(s.press(Key::Enter), InputStatus::Ok);
  ASSERT_EQ(s.waitUntilUnlocked(60s), WaitResult::Satisfied);
  // An unlocked keyboard shows just that the host answered; the READY text shows that the logon
  // was accepted.
  ASSERT_TRUE(shows(s, "READY")) << screenText(s.snapshot());
}

// Both strings are looked up by name in the test, so a new row needs names that parseModel and
// findCodePage know.
struct ModelCase {
  const char* model;
  const char* codePage;
};

class EmbeddedDemoHost : public testing::TestWithParam<ModelCase> {};

TEST_P(EmbeddedDemoHost, LogsOnInEveryModel) {
  demohost::HostConfig config;
  std::string error;
  auto host = demohost::startEmbedded(config, error);
  ASSERT_TRUE(host) << error;
  SessionOptions o;
  o.model = *parseModel(GetParam().model);
  o.codePage = findCodePage(GetParam().codePage);
  // The session uses the host's client descriptor. Being declared after the host, it is destroyed
  // first.
  std::unique_ptr<Session> s = Session::adopt(host->clientFd(), o, &error);
  ASSERT_TRUE(s) << error;
  logOn(*s, "DEMO");
  Snapshot shot = s->snapshot();
  // A model may be showing its default 24 rows or its alternate size after the logon, and either
  // is accepted.
  EXPECT_TRUE(shot.screen.rows() == 24 || shot.screen.rows() == o.model.alternateRows());
  EXPECT_FALSE(shot.oia.luName.empty());
  EXPECT_NE(shot.oia.connection, ConnectionState::Disconnected);
}

INSTANTIATE_TEST_SUITE_P(Models, EmbeddedDemoHost,
                         testing::Values(ModelCase{"3279-2-E", "037"}, ModelCase{"3278-4-E", "037"},
                                         ModelCase{"3279-5-E", "1047"}, ModelCase{"3278-3", "273"},
                                         ModelCase{"3279-2", "1141"}));

TEST(DemoHost, LogsOnOverTcp) {
  // Port 0 lets the system pick a free port; localAddress then reads back which one it was.
  platform::SocketResult l = platform::listenTcp("127.0.0.1", 0);
  ASSERT_TRUE(l.ok()) << l.error.text();
  std::string where = platform::localAddress(l.value);
  demohost::Server server(demohost::HostConfig{}, {});
  server.addListener(l.value, nullptr);
  platform::Waker stop;
  // run occupies this thread until the waker rings.
  std::thread serving([&] { server.run(stop.fd()); });
  std::string error;
  std::optional<Target> t = parseTarget("tn3270://" + where, &error);
  ASSERT_TRUE(t) << error;
  {
    // The inner block ends the session while the server is still running.
    std::unique_ptr<Session> s = Session::open(*t, SessionOptions{}, &error);
    ASSERT_TRUE(s) << error;
    logOn(*s, "DEMO");
  }
  // Ring before join: without the signal, join would wait for a run that has no reason to return.
  stop.ring();
  serving.join();
}

TEST(DemoHost, TraceOfARealLogonNeverShowsThePassword) {
  // The process id keeps test processes running at the same time from sharing a trace file.
  std::string path = testing::TempDir() + "tn3270_demo_trace_" + std::to_string(::getpid());
  std::remove(path.c_str());
  demohost::HostConfig config;
  config.logon.password = "S3CRETPW";
  std::string error;
  auto host = demohost::startEmbedded(config, error);
  ASSERT_TRUE(host) << error;
  SessionOptions o;
  o.traceFile = path;
  {
    // The session ends with this block, before the trace is read.
    std::unique_ptr<Session> s = Session::adopt(host->clientFd(), o, &error);
    ASSERT_TRUE(s) << error;
    logOn(*s, "S3CRETPW");
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Finding the banner proves that screen data was traced; otherwise an empty file would also pass
  // the password check. The count of 8 is the length of S3CRETPW.
  EXPECT_NE(text.str().find("DEMONSTRATION HOST"), std::string::npos);
  EXPECT_NE(text.str().find("(8 hidden)"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("S3CRETPW"), std::string::npos);
  std::remove(path.c_str());
}

TEST(DemoHost, HostGoingAwayDuringAWaitEndsIt) {
  demohost::HostConfig config;
  // That is ten minutes, well beyond the 120 seconds waited below.
  config.delayMs = 600000;  // the host never answers the logon in time
  std::string error;
  auto host = demohost::startEmbedded(config, error);
  ASSERT_TRUE(host) << error;
  std::unique_ptr<Session> s = Session::adopt(host->clientFd(), SessionOptions{}, &error);
  ASSERT_TRUE(s) << error;
  std::thread stopper([&] {
    // Once the client waits for the host, take the host away.
    s->waitUntil([](const Snapshot& shot) { return shot.oia.lock == Lock::SystemWait; }, 60s);
    host->stop();
  });
  // The limit is longer than the stopper's 60 seconds, so the host is gone before this wait could
  // time out. EXPECT lets a failure still reach the join.
  EXPECT_EQ(s->waitUntilUnlocked(120s), WaitResult::Disconnected);
  stopper.join();
  EXPECT_EQ(s->snapshot().oia.connection, ConnectionState::Disconnected);
}

}  // namespace
}  // namespace tn3270
