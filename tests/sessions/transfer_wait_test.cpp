// The wait while a transfer runs, against the built-in demo host: how often the waiting
// thread is woken. It looks at the transfer when a progress mark has been passed, the keyboard
// has come back before the transfer started, or the transfer has ended, and at no other time,
// with QUIET as without.
#include "sessions/transfer_wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "demohost/embedded.h"
#include "tests/support/memory_transfer_file.h"
#include "tn3270/file_transfer_command.h"

namespace sessions {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kProgressStep = 256 * 1024;
constexpr std::size_t kFileSize = 2u << 20;

std::vector<uint8_t> randomBytes(std::size_t n) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = uint8_t(random() & 0xFF);
  return bytes;
}

class TransferWaitTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string error;
    host_ = demohost::startEmbedded(demohost::HostConfig{}, error);
    ASSERT_TRUE(host_) << error;
    session_ = tn3270::Session::adopt(host_->clientFd(), tn3270::SessionOptions{}, &error);
    ASSERT_TRUE(session_) << error;
    ASSERT_EQ(session_->waitUntilUnlocked(60s), tn3270::WaitResult::Satisfied);
    session_->type("DEMO");
    session_->press(tn3270::Key::Tab);
    session_->type("DEMO");
    session_->press(tn3270::Key::Enter);
    ASSERT_EQ(session_->waitUntilUnlocked(60s), tn3270::WaitResult::Satisfied);
  }

  // Runs one binary transfer of the host data set WAKE through the wait.
  TransferWait run(testsupport::MemoryTransferFile& file, bool upload) {
    tn3270::TransferOptions options;
    options.upload = upload;
    options.hostFile = "WAKE";
    transfer_ = std::make_unique<tn3270::FileTransfer>(tn3270::TransferMode{upload},
                                                       tn3270::defaultCodePage(), file,
                                                       session_->snapshot().dftBufferSize);
    EXPECT_TRUE(session_->attachTransfer(transfer_.get()));
    EXPECT_EQ(session_->type(tn3270::indFileCommand(options)), tn3270::InputStatus::Ok);
    EXPECT_EQ(session_->press(tn3270::Key::Enter), tn3270::InputStatus::Ok);
    TransferWait w =
        waitForTransfer(*session_, *transfer_, std::chrono::seconds(0), GetParam(), upload);
    session_->detachTransfer();
    session_->waitUntilUnlocked(60s);
    return w;
  }

  // At most one wake-up for each field, each progress mark passed and the keyboard coming
  // back before the transfer starts (and going again).
  static std::uint64_t mostWakeUps(const tn3270::FileTransfer& ft) {
    return ft.fieldsHandled() + ft.bytesTransferred() / kProgressStep + 2;
  }

  std::unique_ptr<demohost::EmbeddedHost> host_;
  std::unique_ptr<tn3270::Session> session_;
  std::unique_ptr<tn3270::FileTransfer> transfer_;
};

TEST_P(TransferWaitTest, WakesOnlyWhenTheTransferHasMoved) {
  testsupport::MemoryTransferFile sent(randomBytes(kFileSize));
  testing::internal::CaptureStderr();
  TransferWait up = run(sent, true);
  std::string sendLines = testing::internal::GetCapturedStderr();
  ASSERT_EQ(up.ending, TransferEnding::Finished);
  EXPECT_TRUE(transfer_->outcome().success()) << transfer_->outcome().message;
  EXPECT_EQ(transfer_->bytesTransferred(), kFileSize);
  EXPECT_LE(up.wakeUps, mostWakeUps(*transfer_)) << transfer_->fieldsHandled() << " fields";
  EXPECT_EQ(sendLines.find(" bytes sent\n") == std::string::npos, GetParam()) << sendLines;

  testsupport::MemoryTransferFile back;
  testing::internal::CaptureStderr();
  TransferWait down = run(back, false);
  std::string receiveLines = testing::internal::GetCapturedStderr();
  ASSERT_EQ(down.ending, TransferEnding::Finished);
  EXPECT_TRUE(back.content == sent.content) << back.content.size() << " bytes back";
  EXPECT_LE(down.wakeUps, mostWakeUps(*transfer_)) << transfer_->fieldsHandled() << " fields";
  EXPECT_EQ(receiveLines.find(" bytes received\n") == std::string::npos, GetParam())
      << receiveLines;
}

// The fields of a transfer come by the hundred; the wait is woken for none of them, only for
// each progress mark and the end.
TEST_P(TransferWaitTest, FieldsThatComeDoNotWakeTheWait) {
  testsupport::MemoryTransferFile sent(randomBytes(kFileSize));
  testing::internal::CaptureStderr();
  TransferWait up = run(sent, true);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(up.ending, TransferEnding::Finished);
  ASSERT_GT(transfer_->fieldsHandled(), 100u);
  EXPECT_LE(up.wakeUps, kFileSize / kProgressStep + 2);
}

INSTANTIATE_TEST_SUITE_P(Progress, TransferWaitTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? "Quiet" : "WithProgressLines";
                         });

}  // namespace
}  // namespace sessions
