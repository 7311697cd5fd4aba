// CANCEL_FILE_TRANSFER (92) from a second thread of the program while its SEND_FILE or
// RECEIVE_FILE waits: the host is told, the transfer answers 27, a download leaves no file,
// and the session goes on; without a running transfer the cancel answers 8, and 1 for a byte
// that names no session.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/ehllapi/session_test.h"

namespace ehllapi {
namespace {

namespace fs = std::filesystem;
using testing_support::Caller;
using testing_support::SessionFixture;
using testing_support::Transport;

struct NoTransferCase {
  const char* data;
  std::uint16_t rc;
};

class CancelWithoutTransfer : public SessionFixture,
                              public testing::WithParamInterface<NoTransferCase> {};

TEST_P(CancelWithoutTransfer, Answers) {
  useHost(Transport::InMemory);
  logOn();
  testing::internal::CaptureStderr();
  EXPECT_EQ(c.call(HLLAPI_CANCEL_FILE_TRANSFER, GetParam().data).rc, GetParam().rc)
      << GetParam().data;
  testing::internal::GetCapturedStderr();
}

INSTANTIATE_TEST_SUITE_P(Psids, CancelWithoutTransfer,
                         testing::Values(NoTransferCase{"A", HLLAPI_RC_NO_PRIOR_START},
                                         NoTransferCase{"a", HLLAPI_RC_NO_PRIOR_START},
                                         NoTransferCase{" ", HLLAPI_RC_NO_PRIOR_START},
                                         NoTransferCase{"", HLLAPI_RC_NO_PRIOR_START},
                                         NoTransferCase{"1", HLLAPI_RC_NOT_CONNECTED},
                                         NoTransferCase{"*", HLLAPI_RC_NOT_CONNECTED}),
                         [](const testing::TestParamInfo<NoTransferCase>& param) {
                           return "Byte" + std::to_string(param.index) + "Answers" +
                                  std::to_string(param.param.rc);
                         });

// A host that waits before each reply, so that a transfer of a few megabytes runs for seconds;
// the session in the program, or shared (the agent runs the transfer).
class CancelTransfer : public SessionFixture, public testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override {
    demohost::HostConfig slow;
    slow.delayMs = 20;
    useHost(GetParam(), "", slow);
    logOn();
    sent = scratchFile("sent", std::string(2u << 20, 'x'));
    dir = fs::path(sent).parent_path();
  }

  // Files in the test's directory besides the table and the file sent.
  std::size_t others() const {
    std::size_t n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name != "sessions.conf" && name != "sent") ++n;
    }
    return n;
  }

  // Some bytes of the download have been written beside the target.
  bool downloadUnderWay() const {
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name != "sessions.conf" && name != "sent" && e.file_size() > 0) return true;
    }
    return false;
  }

  // Runs the transfer here and, from a thread of its own, cancels it once ready() holds;
  // the cancel's return code goes to *cancelRc.
  std::uint16_t transferCancelled(std::uint16_t function, const std::string& data,
                                  const std::function<bool()>& ready, std::uint16_t* cancelRc) {
    std::atomic<bool> done{false};
    std::thread canceller([&] {
      Caller other;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!done && std::chrono::steady_clock::now() < deadline) {
        if (ready()) {
          std::uint16_t rc = other.call(HLLAPI_CANCEL_FILE_TRANSFER, "A").rc;
          if (rc != HLLAPI_RC_NO_PRIOR_START) {
            *cancelRc = rc;
            return;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    testing::internal::CaptureStderr();
    const std::uint16_t rc = c.call(function, data).rc;
    stderrText = testing::internal::GetCapturedStderr();
    done = true;
    canceller.join();
    return rc;
  }

  std::string sent;
  fs::path dir;
  std::string stderrText;
};

TEST_P(CancelTransfer, ADownloadEndsWithTwentySevenAndNoFile) {
  ASSERT_EQ(c.call(HLLAPI_SEND_FILE, sent + " a:big").rc, HLLAPI_RC_TRANSFER_COMPLETE);
  std::uint16_t cancelRc = 0xFFFF;
  const std::string back = (dir / "back").string();
  EXPECT_EQ(
      transferCancelled(
          HLLAPI_RECEIVE_FILE, back + " a:big", [this] { return downloadUnderWay(); }, &cancelRc),
      HLLAPI_RC_TRANSFER_CANCELLED)
      << stderrText;
  EXPECT_EQ(cancelRc, HLLAPI_RC_OK);
  EXPECT_FALSE(fs::exists(back));
  EXPECT_EQ(others(), 0u) << "nothing staged is left";
  // The host was told and gave the session back.
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  command("LISTCAT");
  EXPECT_NE(screen().find("IN CATALOG"), std::string::npos) << screen();
  EXPECT_EQ(c.call(HLLAPI_CANCEL_FILE_TRANSFER, "A").rc, HLLAPI_RC_NO_PRIOR_START);
}

TEST_P(CancelTransfer, AnUploadEndsWithTwentySevenAndTheHostKeepsNoDataSet) {
  std::uint16_t cancelRc = 0xFFFF;
  EXPECT_EQ(transferCancelled(
                HLLAPI_SEND_FILE, sent + " a:stopped", [] { return true; }, &cancelRc),
            HLLAPI_RC_TRANSFER_CANCELLED)
      << stderrText;
  EXPECT_EQ(cancelRc, HLLAPI_RC_OK);
  ASSERT_EQ(c.call(HLLAPI_WAIT, " ").rc, HLLAPI_RC_OK);
  command("LISTCAT");
  EXPECT_NE(screen().find("IN CATALOG"), std::string::npos) << screen();
  EXPECT_EQ(screen().find("STOPPED"), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(Hosts, CancelTransfer, testing::Values(Transport::Tcp, Transport::Shared),
                         testing_support::transportName);

}  // namespace
}  // namespace ehllapi
