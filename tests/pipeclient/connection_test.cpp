/*
 * Starts a fake interpreter from an argument block and connects to it over a named pipe. The
 * fixture builds the block, creates the pipe under the name read back from it and points
 * TALVOR_PROGRAM at the fake. Tests then start the program, retry the connection and exchange a
 * message, or check how a failure is reported.
 */
#include "pipeclient/connection.h"
#include "pipeclient/argument_block.h"
#include "pipeclient/talvor_start.h"
#include "tests/support/pipe_peers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace platform;

class TalvorStart : public testsupport::PrivatePipeDirectory {
 protected:
  void SetUp() override {
    PrivatePipeDirectory::SetUp();
    ::setenv("TALVOR_PROGRAM", FAKE_TALVOR, 1);
    // Must come before the pipe is made, which takes its name from this block.
    ASSERT_TRUE(pipeclient::buildArgumentBlock("\\pipe\\client", block_, sizeof block_));
    ASSERT_EQ(DosMakeNmPipe(pipeclient::pipeNameOf(block_), &pipe_, kNpOpenMode, kNpPipeMode, 4096,
                            4096, 5000),
              kNoError);
  }
  void TearDown() override {
    closeNamedPipe(pipe_);
    ::unsetenv("TALVOR_PROGRAM");
    PrivatePipeDirectory::TearDown();
  }
  char block_[256];
  Hpipe pipe_ = 0;
};

TEST_F(TalvorStart, StartsTheProgramAndConnectsToIt) {
  ASSERT_EQ(pipeclient::startTalvor(block_, pipe_), kNoError);
  std::vector<Os2Error> failures;
  // Many short tries: the test waits for the program, never for a fixed time.
  ASSERT_EQ(pipeclient::connectWithRetries(pipe_, {6000, 5},
                                           [&](Os2Error rc) { failures.push_back(rc); }),
            kNoError);
  // Failed tries are normal while the program is still starting, but no other error may turn up.
  for (Os2Error rc : failures) EXPECT_EQ(rc, kPipeNotConnected);
  char reply[64];
  std::size_t got = 0;
  ASSERT_EQ(DosTransactNmPipe(pipe_, "* hi", 4, reply, sizeof reply, &got), kNoError);
  EXPECT_EQ(std::string(reply, got), "<* hi>");
}

TEST_F(TalvorStart, ReportsAProgramThatCannotBeFound) {
  ::setenv("TALVOR_PROGRAM", "/nonexistent/talvor", 1);
  EXPECT_EQ(pipeclient::startTalvor(block_, pipe_), kFileNotFound);
}

TEST_F(TalvorStart, GivesUpAfterTheLastTryAndHearsEveryFailure) {
  int failures = 0;
  // No program is started here, so all three tries fail; the callback hears the last one too, and
  // its code is returned.
  EXPECT_EQ(pipeclient::connectWithRetries(pipe_, {3, 1},
                                           [&](Os2Error rc) {
                                             EXPECT_EQ(rc, kPipeNotConnected);
                                             ++failures;
                                           }),
            kPipeNotConnected);
  EXPECT_EQ(failures, 3);
}

}  // namespace
