// The file services on a pipe name: the end a program opens with DosOpen.
#include "platform/file_services.h"
#include "platform/named_pipe.h"
#include "tests/support/pipe_peers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace platform;

// The server end exists before a test body runs, so a test can open the name at once. The base
// class has to prepare the directory before the pipe is made in it, and teardown goes the other
// way round: the pipe is closed while its directory is still there.
class PipeByName : public testsupport::PrivatePipeDirectory {
 protected:
  void SetUp() override {
    PrivatePipeDirectory::SetUp();
    ASSERT_EQ(DosMakeNmPipe("\\pipe\\files", &server_, kNpOpenMode, kNpPipeMode, 4096, 4096, 0),
              kNoError);
  }
  void TearDown() override {
    closeNamedPipe(server_);
    PrivatePipeDirectory::TearDown();
  }
  Hpipe server_ = 0;
};

TEST_F(PipeByName, OpensReadWriteAsAPipeWithMessagesBothWays) {
  Handle h = 0;
  ASSERT_EQ(DosOpen("\\pipe\\files", &h, kAttributeNormal, kOpenIfExistsFailIfNot,
                    kShareDenyNone | kAccessReadWrite),
            kNoError);
  // The open comes first and succeeds while the pipe is merely listening. Its connection is then
  // already waiting, so a single connect call is enough and no second process is needed.
  ASSERT_EQ(DosConnectNmPipe(server_), kNoError);
  std::uint16_t type = 9;
  std::uint16_t state = 9;
  ASSERT_EQ(DosQHandType(h, &type, nullptr), kNoError);
  EXPECT_EQ(type & 0xFF, kHandleTypePipe);
  ASSERT_EQ(DosQFHandState(h, &state), kNoError);
  EXPECT_EQ(state & kStateReadWrite, kStateReadWrite);

  // The command goes out while the transaction waits for its reply on another thread.
  const std::string command(700, 'c');
  std::string reply;
  std::thread client([&] {
    char buffer[4096];
    std::size_t got = 0;
    if (DosTransactNmPipe(server_, command.data(), command.size(), buffer, sizeof buffer, &got) ==
        kNoError)
      reply.assign(buffer, got);
  });
  char block[512];
  std::uint16_t got = 0;
  ASSERT_EQ(DosRead(h, block, sizeof block, &got), kNoError);
  EXPECT_EQ(got, 512);
  ASSERT_EQ(DosRead(h, block, sizeof block, &got), kNoError);
  EXPECT_EQ(got, 188) << "the rest of the message, nothing lost";
  std::uint16_t written = 0;
  ASSERT_EQ(DosWrite(h, "OK\r\n", 4, &written), kNoError);
  // The join comes before the comparison because the other thread fills reply. If its transaction
  // failed, reply stays empty and the comparison fails.
  client.join();
  EXPECT_EQ(reply, "OK\r\n");

  EXPECT_EQ(DosClose(h), kNoError);
  char buffer[16];
  std::size_t n = 0;
  // The server's handle is still open here; only the program's end is gone, and the server learns
  // of it through this error.
  EXPECT_EQ(DosTransactNmPipe(server_, "x", 1, buffer, sizeof buffer, &n), kBrokenPipe);
}

TEST_F(PipeByName, OpenedReadOnlyIsStillAPipeButShowsNoWriteAccess) {
  Handle h = 0;
  ASSERT_EQ(DosOpen("\\PIPE\\FILES", &h, kAttributeReadOnly, kOpenIfExistsFailIfNot,
                    kShareDenyNone | kAccessReadOnly),
            kNoError);
  std::uint16_t type = 9;
  std::uint16_t state = 9;
  ASSERT_EQ(DosQHandType(h, &type, nullptr), kNoError);
  EXPECT_EQ(type & 0xFF, kHandleTypePipe);
  ASSERT_EQ(DosQFHandState(h, &state), kNoError);
  // The handle type still says pipe, so a program that wants to answer has to look at the state as
  // well.
  EXPECT_EQ(state & kStateReadWrite, 0);
  EXPECT_EQ(DosClose(h), kNoError);
}

TEST_F(PipeByName, OpenOfAMissingOrTakenPipeFails) {
  Handle h = 0;
  EXPECT_EQ(DosOpen("\\pipe\\other", &h, kAttributeNormal, kOpenIfExistsFailIfNot,
                    kShareDenyNone | kAccessReadWrite),
            kFileNotFound);
  ASSERT_EQ(DosOpen("\\pipe\\files", &h, kAttributeNormal, kOpenIfExistsFailIfNot,
                    kShareDenyNone | kAccessReadWrite),
            kNoError);
  // From here on the first handle holds the pipe's only instance. A missing name and a taken one
  // give different codes, so a caller can tell whether trying again later makes sense.
  ASSERT_EQ(DosConnectNmPipe(server_), kNoError);
  Handle second = 0;
  EXPECT_EQ(DosOpen("\\pipe\\files", &second, kAttributeNormal, kOpenIfExistsFailIfNot,
                    kShareDenyNone | kAccessReadWrite),
            kPipeBusy);
  DosClose(h);
}

// Handles are told apart once, so a handle number closed and handed out again must be told
// apart afresh: a file's number reused for a pipe still reads whole messages, in pieces.
// A message far longer than any reader's buffer comes through whole as well.
TEST_F(PipeByName, AHandleNumberUsedAgainIsToldApartAfresh) {
  Handle file = 0;
  ASSERT_EQ(DosOpen("/dev/null", &file, kAttributeNormal, kOpenIfExistsFailIfNot,
                    kShareDenyNone | kAccessReadOnly),
            kNoError);
  char block[512];
  // 9 is a value the read must overwrite: the end of /dev/null has to be stored as a count of 0.
  // The read also makes the services treat this number as a file before it is used again.
  std::uint16_t got = 9;
  ASSERT_EQ(DosRead(file, block, sizeof block, &got), kNoError);
  EXPECT_EQ(got, 0);
  ASSERT_EQ(DosClose(file), kNoError);

  Handle h = 0;
  ASSERT_EQ(DosOpen("\\pipe\\files", &h, kAttributeNormal, kOpenIfExistsFailIfNot,
                    kShareDenyNone | kAccessReadWrite),
            kNoError);
  // This is the precondition of the test. With another number, a remembered kind for the old
  // handle would go unnoticed.
  ASSERT_EQ(h, file) << "the lowest free descriptor is used again";
  ASSERT_EQ(DosConnectNmPipe(server_), kNoError);
  // The length exceeds 65535, the largest count DosRead can return in its 16 bits, so several
  // reads are unavoidable. In blocks of 512 it takes 292 full ones and a last one of 496.
  std::string message(150000, '\0');
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = char('a' + i % 23);
  // Writing on a second thread lets the reads below make room if the socket cannot hold the whole
  // message at once.
  std::thread client([&] {
    std::size_t written = 0;
    writeNamedPipe(server_, message.data(), message.size(), &written);
    writeNamedPipe(server_, "next", 4, &written);
  });
  std::string received;
  while (received.size() < message.size()) {
    ASSERT_EQ(DosRead(h, block, sizeof block, &got), kNoError);
    // A count of 0 would add nothing and keep the loop running forever, so it ends the test.
    ASSERT_GT(got, 0);
    received.append(block, got);
  }
  EXPECT_EQ(received, message);
  ASSERT_EQ(DosRead(h, block, sizeof block, &got), kNoError);
  EXPECT_EQ(std::string(block, got), "next");
  client.join();
  EXPECT_EQ(DosClose(h), kNoError);
}

}  // namespace
