// Hosts that close the connection before the session is usable: CONNECT_PS fails with 9 and
// says why, and no PS is left host-connected.
#include <poll.h>
#include <sys/socket.h>

#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/socket_io.h"
#include "tests/ehllapi/session_test.h"
#include "tests/support/fake_host.h"

namespace ehllapi {
namespace {

using testing_support::SessionFixture;
using tn3270::test::FakeHost;
using tn3270::test::hex;

// A host that serves one connection with a script and then closes it.
class ScriptedHost {
 public:
  explicit ScriptedHost(std::function<void(FakeHost&)> script) {
    platform::SocketResult listener = platform::listenTcp("127.0.0.1", 0);
    if (!listener.ok()) return;
    listener_ = listener.value;
    address = platform::localAddress(listener_);
    thread_ = std::thread([this, script] {
      // The listener does not block: wait for the client first (a generous limit only
      // guards against a hung test).
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 60000) <= 0) return;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      FakeHost host(fd);
      script(host);
    });
  }
  ~ScriptedHost() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }

  std::string address;

 private:
  int listener_ = -1;
  std::thread thread_;
};

// Classic TN3270 agreed: terminal type, EOR and BINARY both ways.
void negotiate(FakeHost& host) {
  host.send("FF FD 18");
  host.readExactly(3);
  host.send("FF FA 18 01 FF F0");
  host.readUntil(hex("FF F0"));
  host.send("FF FD 19 FF FB 19 FF FD 00 FF FB 00");
  host.readExactly(12);
}

struct LostCase {
  const char* name;
  std::function<void(FakeHost&)> script;
};

void PrintTo(const LostCase& lost, std::ostream* os) {
  *os << lost.name;
}

class LostHostTest : public SessionFixture, public testing::WithParamInterface<LostCase> {};

TEST_P(LostHostTest, ConnectAnswersNineWithTheReason) {
  ScriptedHost host(GetParam().script);
  ASSERT_FALSE(host.address.empty());
  useTable("A GONE tn3270://" + host.address + "\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(c.call(1, "A").rc, 9);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("HLLAPERR: session A: the connection ended before the host's first "
                        "screen: the host closed the connection"),
            std::string::npos)
      << errors;
  // No PS is host-connected: the functions that need one answer 1.
  EXPECT_EQ(c.call(5, " ").rc, 1);
  EXPECT_EQ(c.call(4, " ").rc, 1);
  EXPECT_EQ(c.call(3, "@E").rc, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LostHostTest,
    testing::Values(LostCase{"AtOnce", [](FakeHost& host) { host.closeNow(); }},
                    LostCase{"AfterNegotiating",
                             [](FakeHost& host) {
                               negotiate(host);
                               host.closeNow();
                             }},
                    LostCase{"AfterAnUnformattedWriteWithoutRestore",
                             [](FakeHost& host) {
                               negotiate(host);
                               host.send("F5 40 FF EF");  // no keyboard restore
                               host.closeNow();
                             }}),
    [](const testing::TestParamInfo<LostCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ehllapi
