// A program's writes on a shared session while a person has taken it over: refused by the
// agent, they wait for the hand-back and go then; after the limit they answer as a busy
// keyboard. The limit is the session's parameter here, so that no test waits a minute.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "sessions/agent_client.h"
#include "sessions/shared_session.h"
#include "tests/support/scratch_dir.h"

namespace sessions {
namespace {

using tn3270::InputStatus;

class HandBack : public testsupport::PrivatePipeDirectory {
 protected:
  void SetUp() override {
    PrivatePipeDirectory::SetUp();
    ::setenv("TALVOR_AGENT", AGENT_PROGRAM, 1);
  }
  void TearDown() override {
    std::string error;
    if (auto l = sessions::agent::Link::connect(
            {sessions::agent::kProtocolVersion, sessions::agent::Role::Control, "test"},
            sessions::agent::Start::Never, &error)) {
      l->request(sessions::agent::Stop{}, &error);
    }
    PrivatePipeDirectory::TearDown();
  }

  const sessions::agent::Attach kAttach{
      'A', "A DEMO demo:", "", sessions::agent::Sharing::SuperWrite, "", false};

  // A link attached to session A of the demo host; its region descriptor in *fd.
  std::unique_ptr<sessions::agent::Link> attached(sessions::agent::Role role, int* fd) {
    std::string error;
    auto l =
        sessions::agent::Link::connect({sessions::agent::kProtocolVersion, role, "hand-back-test"},
                                       sessions::agent::Start::IfNone, &error);
    EXPECT_NE(l, nullptr) << error;
    if (!l) return l;
    std::optional<sessions::agent::Message> a = l->request(kAttach, &error, fd);
    EXPECT_TRUE(a.has_value()) << error;
    return l;
  }
  std::unique_ptr<SharedSession> program(std::chrono::milliseconds limit) {
    std::string error;
    auto client = AgentClient::connect(
        {sessions::agent::kProtocolVersion, sessions::agent::Role::Program, "hand-back-test"},
        sessions::agent::Start::IfNone, &error);
    EXPECT_NE(client, nullptr) << error;
    AgentAttachment attachment;
    Reply r = attachSession(std::move(client), kAttach, &attachment);
    EXPECT_TRUE(r.ok()) << r.reason;
    return std::make_unique<SharedSession>(std::move(attachment), kAttach, limit);
  }
  void takeOver(sessions::agent::Link& terminal, bool held) {
    std::string error;
    std::optional<sessions::agent::Message> a =
        terminal.request(sessions::agent::TakeOver{held}, &error);
    ASSERT_TRUE(a.has_value()) << error;
    ASSERT_EQ(std::get<sessions::agent::Answer>(*a).status, sessions::agent::Status::Ok);
  }
};

TEST_F(HandBack, WritesAnswerBusyWhenTheLimitPassesWhileTakenOver) {
  auto session = program(std::chrono::milliseconds(20));
  int fd = -1;
  auto terminal = attached(sessions::agent::Role::Terminal, &fd);
  ::close(fd);
  takeOver(*terminal, true);
  EXPECT_TRUE(session->takenOver());
  EXPECT_EQ(session->press(tn3270::Key::Tab), InputStatus::Busy);
  EXPECT_EQ(session->type("X"), InputStatus::Busy);
  EXPECT_EQ(session->moveCursor(0), InputStatus::Busy);
  EXPECT_EQ(session->putField(0, "X"), InputStatus::Busy);
  const int nothing = ::open("/dev/null", O_RDONLY);
  std::string error;
  EXPECT_FALSE(
      session->remoteTransfer({true, true, true, "IND$FILE PUT X", '0', true}, nothing, &error));
  ::close(nothing);
  EXPECT_NE(error.find("taken over by a person at hand-back-test["), std::string::npos) << error;
  // Reads go on.
  EXPECT_NE(session->snapshot().screen.rows(), 0);
  takeOver(*terminal, false);
  EXPECT_FALSE(session->takenOver());
  EXPECT_EQ(session->press(tn3270::Key::Tab), InputStatus::Ok);
}

TEST_F(HandBack, AWaitingWriteGoesOnceThePersonHandsBackOrTheirTerminalGoes) {
  auto session = program(kHandBackLimit);
  int fd = -1;
  auto terminal = attached(sessions::agent::Role::Terminal, &fd);
  ::close(fd);
  for (bool vanish : {false, true}) {
    takeOver(*terminal, true);
    std::future<InputStatus> pressed =
        std::async(std::launch::async, [&] { return session->press(tn3270::Key::Tab); });
    // Give the write the time to meet the take-over (it goes either way).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (vanish) {
      terminal.reset();
    } else {
      takeOver(*terminal, false);
    }
    EXPECT_EQ(pressed.get(), InputStatus::Ok) << (vanish ? "terminal gone" : "handed back");
  }
}

TEST_F(HandBack, ATerminalsRefusedKeyAnswersAtOnceAndItKeepsTheLastScreenOnceTheAgentGoes) {
  std::string error;
  std::unique_ptr<SharedSession> here = attachTerminal(kAttach, &error);
  ASSERT_NE(here, nullptr) << error;
  int fd = -1;
  auto other = attached(sessions::agent::Role::Terminal, &fd);
  ::close(fd);
  takeOver(*other, true);
  // Not after the program's minute, as busy: inhibited, for the person to see who holds it.
  EXPECT_EQ(here->press(tn3270::Key::Tab), InputStatus::Inhibited);
  takeOver(*other, false);
  EXPECT_EQ(here->press(tn3270::Key::Tab), InputStatus::Ok);

  const std::uint16_t rows = here->view().snapshot.screen.rows();
  ASSERT_NE(rows, 0);
  auto control = sessions::agent::Link::connect(
      {sessions::agent::kProtocolVersion, sessions::agent::Role::Control, "test"},
      sessions::agent::Start::Never, &error);
  ASSERT_NE(control, nullptr) << error;
  control->request(sessions::agent::Stop{}, &error);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  sessions::agent::RegionState last = here->view();
  while (last.snapshot.oia.connection != tn3270::ConnectionState::Disconnected &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    last = here->view();
  }
  EXPECT_EQ(last.snapshot.oia.connection, tn3270::ConnectionState::Disconnected);
  EXPECT_EQ(last.snapshot.screen.rows(), rows);
  EXPECT_FALSE(last.snapshot.oia.disconnectReason.empty());
  EXPECT_EQ(here->hangUpFd(), -1);
}

}  // namespace
}  // namespace sessions
