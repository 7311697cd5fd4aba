/*
 * Runs the server end of message pipes in the test process against peers in processes of their
 * own. A typical test makes a pipe, starts a peer that opens it by name, connects, exchanges
 * messages, closes the server end and then checks the peer's exit status. That order matters: the
 * close is what ends an echoing peer, so waiting for its status first would hang. Peers report a
 * failed step through a distinct exit code, since their own assertions would not reach the test.
 * The last few tests use bare socket pairs to check reading and recognition without a pipe name.
 */
#include "platform/named_pipe.h"
#include "platform/pipe_directory.h"
#include "tests/support/pipe_peers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <string>

namespace {

using namespace platform;
using testsupport::connectEventually;
using testsupport::exitStatusOf;
using testsupport::runPeer;

// Pipes made here live in the directory the base fixture provides. make() uses EXPECT because a
// fatal gtest assertion cannot stand in a function that returns a value; after a failure the
// handle stays 0 and the test goes on.
class NamedPipe : public testsupport::PrivatePipeDirectory {
 protected:
  Hpipe make(const char* name) {
    Hpipe pipe = 0;
    EXPECT_EQ(DosMakeNmPipe(name, &pipe, kNpOpenMode, kNpPipeMode, 4096, 4096, 5000), kNoError);
    return pipe;
  }
};

// A peer that opens the pipe and answers each message with "<" + message + ">" until the end.
int echoPeer(const char* name) {
  // The exit status tells how the loop ended: 10 when the open failed, 11 when a read failed, 0
  // when a read gave no bytes. A test that expects 0 therefore proves that the peer saw a proper
  // end of input.
  int fd = -1;
  if (openNamedPipe(name, true, &fd) != kNoError) return 10;
  char buffer[4096];
  for (;;) {
    std::size_t got = 0;
    if (readNamedPipe(fd, buffer, sizeof buffer, &got) != kNoError) return 11;
    if (got == 0) return 0;
    const std::string reply = "<" + std::string(buffer, got) + ">";
    std::size_t written = 0;
    writeNamedPipe(fd, reply.data(), reply.size(), &written);
  }
}

TEST_F(NamedPipe, ConnectsOnceThePeerHasOpenedAndKeepsItsHandle) {
  const Hpipe pipe = make("\\pipe\\echo");
  // No peer has been started yet, so this shows that connecting reports the missing peer instead
  // of waiting for it.
  EXPECT_EQ(DosConnectNmPipe(pipe), kPipeNotConnected);
  const pid_t peer = runPeer([] { return echoPeer("\\PIPE\\Echo"); });
  ASSERT_EQ(connectEventually(pipe), kNoError);
  EXPECT_TRUE(isOwnNamedPipe(pipe));

  char reply[4096];
  std::size_t got = 0;
  for (const std::string message : {"3 TSO@E", "*", "a much longer message of many words"}) {
    ASSERT_EQ(DosTransactNmPipe(pipe, message.data(), message.size(), reply, sizeof reply, &got),
              kNoError);
    EXPECT_EQ(std::string(reply, got), "<" + message + ">");
  }
  // An empty message is the end of the peer's input: it ends without a reply.
  EXPECT_EQ(DosTransactNmPipe(pipe, "", 0, reply, sizeof reply, &got), kBrokenPipe);
  EXPECT_EQ(exitStatusOf(peer), 0);
  // A broken pipe stays broken, but the handle is still the server's own until closeNamedPipe
  // releases it; isOwnNamedPipe turns false only after that.
  EXPECT_EQ(DosTransactNmPipe(pipe, "x", 1, reply, sizeof reply, &got), kBrokenPipe);
  EXPECT_EQ(closeNamedPipe(pipe), kNoError);
  EXPECT_FALSE(isOwnNamedPipe(pipe));
}

TEST_F(NamedPipe, ClosingTheServerEndIsTheEndOfThePeersInput) {
  const Hpipe pipe = make("\\pipe\\end");
  const pid_t peer = runPeer([] { return echoPeer("\\pipe\\end"); });
  ASSERT_EQ(connectEventually(pipe), kNoError);
  char reply[16];
  std::size_t got = 0;
  ASSERT_EQ(DosTransactNmPipe(pipe, "a", 1, reply, sizeof reply, &got), kNoError);
  closeNamedPipe(pipe);
  EXPECT_EQ(exitStatusOf(peer), 0);
}

// A client that closes while a reply is still unread on its side resets the connection; the
// peer sees that as the end of its input, not as a read failure.
TEST_F(NamedPipe, ClosingWithAReplyUnreadIsStillTheEndOfThePeersInput) {
  const Hpipe pipe = make("\\pipe\\unread");
  const pid_t peer = runPeer([] {
    int fd = -1;
    if (openNamedPipe("\\pipe\\unread", true, &fd) != kNoError) return 10;
    char buffer[512];
    std::size_t got = 0;
    std::size_t written = 0;
    // One request gets two replies, while the client's transaction takes just the first. The
    // second stays queued on the client's side, which is the state the close has to meet. Code 12
    // marks a last read that was an error or brought data.
    if (readNamedPipe(fd, buffer, sizeof buffer, &got) != kNoError || got == 0) return 11;
    writeNamedPipe(fd, "first", 5, &written);
    writeNamedPipe(fd, "second", 6, &written);
    const Os2Error rc = readNamedPipe(fd, buffer, sizeof buffer, &got);
    return rc == kNoError && got == 0 ? 0 : 12;
  });
  ASSERT_EQ(connectEventually(pipe), kNoError);
  char reply[16];
  std::size_t got = 0;
  ASSERT_EQ(DosTransactNmPipe(pipe, "a\r\n", 3, reply, sizeof reply, &got), kNoError);
  EXPECT_EQ(std::string(reply, got), "first");
  // Closing before the second reply has arrived would not reset; wait until it is there.
  pollfd p{pipe, POLLIN, 0};
  // A result of 1 means the second reply can be read; 0 would mean that 30 seconds passed without
  // it.
  ASSERT_EQ(::poll(&p, 1, 30000), 1);
  closeNamedPipe(pipe);
  EXPECT_EQ(exitStatusOf(peer), 0);
}

TEST_F(NamedPipe, AllowsOnePipeUnderANameUntilItIsClosed) {
  const Hpipe first = make("\\pipe\\once");
  Hpipe second = 0;
  // The name differs from the first only in letter case and still counts as the same pipe. Once
  // the first handle is closed, the identical call succeeds.
  EXPECT_EQ(DosMakeNmPipe("\\PIPE\\ONCE", &second, kNpOpenMode, kNpPipeMode, 4096, 4096, 0),
            kPipeBusy);
  closeNamedPipe(first);
  EXPECT_EQ(DosMakeNmPipe("\\PIPE\\ONCE", &second, kNpOpenMode, kNpPipeMode, 4096, 4096, 0),
            kNoError);
  closeNamedPipe(second);
}

TEST_F(NamedPipe, ReplacesTheFilesOfAPipeWhoseOwnerEndedWithoutClosing) {
  // The child ends without closeNamedPipe, so the system closes its descriptors but nothing
  // removes the files it made under the name.
  const pid_t owner = runPeer([] {
    Hpipe pipe = 0;
    return DosMakeNmPipe("\\pipe\\stale", &pipe, kNpOpenMode, kNpPipeMode, 4096, 4096, 0) ==
                   kNoError
               ? 0
               : 1;
  });
  ASSERT_EQ(exitStatusOf(owner), 0);
  int fd = -1;
  // Leftover files without a living owner count as no pipe at all, not as a busy one. The make
  // that follows must succeed in spite of them.
  EXPECT_EQ(openNamedPipe("\\pipe\\stale", true, &fd), kFileNotFound);
  const Hpipe pipe = make("\\pipe\\stale");
  closeNamedPipe(pipe);
}

TEST_F(NamedPipe, RefusesModesItDoesNotProvide) {
  Hpipe pipe = 0;
  EXPECT_EQ(DosMakeNmPipe("\\pipe\\m", &pipe, 0x4080, kNpPipeMode, 4096, 4096, 0),
            kInvalidParameter);  // inbound only
  EXPECT_EQ(DosMakeNmPipe("\\pipe\\m", &pipe, kNpOpenMode, 0x8502, 4096, 4096, 0),
            kInvalidParameter);  // two instances
  EXPECT_EQ(DosMakeNmPipe("c:\\pipe\\m", &pipe, kNpOpenMode, kNpPipeMode, 4096, 4096, 0),
            kPathNotFound);
}

TEST_F(NamedPipe, OpenReportsAMissingPipeAndABusyOne) {
  int fd = -1;
  EXPECT_EQ(openNamedPipe("\\pipe\\nobody", true, &fd), kFileNotFound);
  const Hpipe pipe = make("\\pipe\\busy");
  const pid_t peer = runPeer([] { return echoPeer("\\pipe\\busy"); });
  ASSERT_EQ(connectEventually(pipe), kNoError);
  // The peer has been connected by now and holds the one instance, so a second open is busy.
  // Without waiting for that connection the outcome would depend on which open came first.
  EXPECT_EQ(openNamedPipe("\\pipe\\busy", true, &fd), kPipeBusy);
  closeNamedPipe(pipe);
  EXPECT_EQ(exitStatusOf(peer), 0);
}

// Another program opening the name over and over while a pipe is made and closed again and
// again, never connected: the open meets no pipe or a listening one, never a busy one, and
// its attempts never make the creation fail.
TEST_F(NamedPipe, OpensWhileThePipeIsMadeOrClosedNeitherFindItBusyNorStopIt) {
  // Nothing is ever written to this pipe; closing its write end is the stop signal. The prober has
  // to close its own copy of that end first, or its poll would never see the hangup and it would
  // run forever.
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t prober = runPeer([&] {
    ::close(stop[1]);
    int firstUnexpected = 0;  // kept going after it, so that the creations meet every open
    for (;;) {
      int fd = -1;
      const Os2Error rc = openNamedPipe("\\pipe\\probed", true, &fd);
      if (rc == kNoError) closeNamedPipe(fd);
      if (rc != kNoError && rc != kFileNotFound && firstUnexpected == 0)
        firstUnexpected = static_cast<int>(rc);
      pollfd p{stop[0], POLLIN, 0};
      // The timeout of 0 makes this a mere look between two opens. The result turns nonzero once
      // the test has closed the last write end.
      if (::poll(&p, 1, 0) != 0) return firstUnexpected;
    }
  });
  ::close(stop[0]);
  int failedMakes = 0;
  for (int round = 0; round < 5000; ++round) {
    Hpipe pipe = 0;
    // Failures are counted rather than asserted, because an assertion would leave the test before
    // the stop signal is given and the prober's status is collected.
    if (DosMakeNmPipe("\\pipe\\probed", &pipe, kNpOpenMode, kNpPipeMode, 4096, 4096, 0) !=
        kNoError) {
      ++failedMakes;
      continue;
    }
    closeNamedPipe(pipe);
  }
  ::close(stop[1]);
  EXPECT_EQ(failedMakes, 0);
  EXPECT_EQ(exitStatusOf(prober), 0) << "the code an open met";
}

TEST_F(NamedPipe, TurnsAwayAProcessOtherThanTheStartedOne) {
  const Hpipe pipe = make("\\pipe\\started");
  // This pipe holds the started process back until the stranger has been tried. Its read returns
  // only when the test writes a byte, so the two opens cannot race; 20 means the byte never came.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t started = runPeer([&] {
    char c;
    if (::read(go[0], &c, 1) != 1) return 20;
    return echoPeer("\\pipe\\started");
  });
  ASSERT_EQ(expectNamedPipePeer(pipe, started), kNoError);

  int intruder = -1;
  // The intruder is the test process itself. Its open succeeds because the connection is merely
  // queued; who is at the other end is judged when the server calls DosConnectNmPipe, which drops
  // it and still reports no peer.
  ASSERT_EQ(openNamedPipe("\\pipe\\started", true, &intruder), kNoError);
  EXPECT_EQ(DosConnectNmPipe(pipe), kPipeNotConnected);
  char buffer[8];
  // Starting at 1 makes the later check for 0 prove that the read stored its result.
  std::size_t got = 1;
  EXPECT_EQ(readNamedPipe(intruder, buffer, sizeof buffer, &got), kNoError);
  EXPECT_EQ(got, 0U) << "the intruder is cut off";
  closeNamedPipe(intruder);

  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ASSERT_EQ(connectEventually(pipe), kNoError);
  char reply[16];
  ASSERT_EQ(DosTransactNmPipe(pipe, "hi", 2, reply, sizeof reply, &got), kNoError);
  EXPECT_EQ(std::string(reply, got), "<hi>");
  closeNamedPipe(pipe);
  EXPECT_EQ(exitStatusOf(started), 0);
}

// The started program may run the real peer as its own child (a wrapper script, a debugger):
// a descendant of the started process is accepted.
TEST_F(NamedPipe, AcceptsADescendantOfTheStartedProcess) {
  const Hpipe pipe = make("\\pipe\\wrapped");
  // The wrapper's process id is the expected one, but it is its child that opens the pipe. The
  // wrapper passes the child's exit status on, so a final 0 speaks for both.
  const pid_t wrapper = runPeer([] {
    const pid_t inner = runPeer([] { return echoPeer("\\pipe\\wrapped"); });
    return exitStatusOf(inner);
  });
  ASSERT_EQ(expectNamedPipePeer(pipe, wrapper), kNoError);
  ASSERT_EQ(connectEventually(pipe), kNoError);
  char reply[16];
  std::size_t got = 0;
  ASSERT_EQ(DosTransactNmPipe(pipe, "w", 1, reply, sizeof reply, &got), kNoError);
  EXPECT_EQ(std::string(reply, got), "<w>");
  closeNamedPipe(pipe);
  EXPECT_EQ(exitStatusOf(wrapper), 0);
}

TEST_F(NamedPipe, TurnsAwayAnotherUsersProcess) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const Hpipe pipe = make("\\pipe\\mine");
  // Let the other user reach the socket, so that only the peer check stands in the way.
  PipePaths paths;
  ASSERT_EQ(pipePaths("\\pipe\\mine", &paths), kNoError);
  // 0711 lets another user pass through the directory without listing it, and 0666 gives the write
  // permission that connecting to a socket file needs.
  ASSERT_EQ(::chmod(dir_.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(paths.socketPath.c_str(), 0666), 0);
  const pid_t other = runPeer([&] {
    // The group has to change first: after setuid has given up root, setgid would no longer be
    // permitted. Codes 30 to 32 tell a failed switch, a failed connect and an unexpected receive
    // apart.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 30;
    // The other user's own pipe directory is elsewhere: go straight for the socket.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, paths.socketPath.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 31;
    char buffer[8];
    return ::recv(fd, buffer, sizeof buffer, 0) == 0 ? 0 : 32;
  });
  // The other user's connection is queued once the child's open returned; it is turned away.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  // The child's recv blocks until the server drops the connection, and that happens inside
  // DosConnectNmPipe. The loop therefore has to keep calling it while the child runs; waiting for
  // the child alone would never end.
  while (::waitpid(other, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < limit) {
    EXPECT_EQ(DosConnectNmPipe(pipe), kPipeNotConnected);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(DosConnectNmPipe(pipe), kPipeNotConnected);
  closeNamedPipe(pipe);
}

TEST_F(NamedPipe, TransactionReportsAReplyLongerThanItsBuffer) {
  const Hpipe pipe = make("\\pipe\\long");
  const pid_t peer = runPeer([] { return echoPeer("\\pipe\\long"); });
  ASSERT_EQ(connectEventually(pipe), kNoError);
  char reply[4];
  std::size_t got = 0;
  // The reply is "<abcdef>", 8 bytes for a buffer of 4. The caller gets the first 4, a count of 4
  // and kMoreData instead of a plain success.
  EXPECT_EQ(DosTransactNmPipe(pipe, "abcdef", 6, reply, sizeof reply, &got), kMoreData);
  EXPECT_EQ(std::string(reply, got), "<abc");
  closeNamedPipe(pipe);
  EXPECT_EQ(exitStatusOf(peer), 0);
}

TEST_F(NamedPipe, TransactionRefusesHandlesThatAreNotItsOwnPipes) {
  char reply[8];
  std::size_t got = 0;
  const int file = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  EXPECT_EQ(DosTransactNmPipe(static_cast<Hpipe>(file), "x", 1, reply, sizeof reply, &got),
            kInvalidHandle);
  EXPECT_EQ(closeNamedPipe(file), kInvalidHandle);
  // fcntl would give -1 for a closed descriptor, so getting the flag back shows that the refused
  // close left the file alone.
  EXPECT_EQ(::fcntl(file, F_GETFD), FD_CLOEXEC) << "the file stays open";
  ::close(file);
  EXPECT_EQ(DosTransactNmPipe(60000, "x", 1, reply, sizeof reply, &got), kInvalidHandle);

  const Hpipe pipe = make("\\pipe\\early");
  // The handle is a valid pipe of this process without a peer, hence "not connected". After the
  // close the same number is an invalid handle.
  EXPECT_EQ(DosTransactNmPipe(pipe, "x", 1, reply, sizeof reply, &got), kPipeNotConnected);
  closeNamedPipe(pipe);
  EXPECT_EQ(DosTransactNmPipe(pipe, "x", 1, reply, sizeof reply, &got), kInvalidHandle);
}

TEST_F(NamedPipe, ServerHandlesAreNotInherited) {
  const Hpipe pipe = make("\\pipe\\cloexec");
  // Close-on-exec keeps a program started later from holding the server end open, which would hide
  // the close from the peer.
  EXPECT_EQ(::fcntl(pipe, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  closeNamedPipe(pipe);
}

// Reads of at most 512 bytes deliver every byte of a longer message, in order, and only then
// the next message.
TEST(NamedPipeRead, DeliversTheRestOfALongMessageWithTheNextReads) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
  std::string longMessage;
  // The pattern repeats after 26 bytes and 512 is no multiple of 26, so a lost, doubled or swapped
  // piece would change the text.
  for (int i = 0; i < 1300; ++i) longMessage += static_cast<char>('a' + i % 26);
  ASSERT_EQ(::send(ends[0], longMessage.data(), longMessage.size(), 0), 1300);
  ASSERT_EQ(::send(ends[0], "next", 4, 0), 4);
  ASSERT_EQ(::send(ends[0], "", 0, 0), 0);

  EXPECT_TRUE(isNamedPipe(ends[1]));
  std::string seen;
  char buffer[512];
  std::size_t got = 0;
  // 1300 = 512 + 512 + 276. The last read stops at the message's end instead of filling up with
  // "next".
  for (std::size_t expected : {512U, 512U, 276U}) {
    ASSERT_EQ(readNamedPipe(ends[1], buffer, sizeof buffer, &got), kNoError);
    EXPECT_EQ(got, expected);
    seen.append(buffer, got);
  }
  EXPECT_EQ(seen, longMessage);
  ASSERT_EQ(readNamedPipe(ends[1], buffer, sizeof buffer, &got), kNoError);
  EXPECT_EQ(std::string(buffer, got), "next");
  ASSERT_EQ(readNamedPipe(ends[1], buffer, sizeof buffer, &got), kNoError);
  EXPECT_EQ(got, 0U) << "an empty message reads as 0 bytes";
  ::close(ends[0]);
  // An empty message and a closed peer both read as 0 bytes without an error, so a reader cannot
  // tell them apart.
  ASSERT_EQ(readNamedPipe(ends[1], buffer, sizeof buffer, &got), kNoError);
  EXPECT_EQ(got, 0U) << "the end of input";
  EXPECT_EQ(closeNamedPipe(ends[1]), kNoError);
}

TEST(NamedPipeKind, IsNotClaimedForFilesOrBytePipes) {
  int bytes[2];
  ASSERT_EQ(::pipe(bytes), 0);
  EXPECT_FALSE(isNamedPipe(bytes[0]));
  int stream[2];
  // This is a Unix socket too, but it keeps no message boundaries; being a socket is not enough to
  // count as a named pipe.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, stream), 0);
  EXPECT_FALSE(isNamedPipe(stream[0]));
  for (int fd : {bytes[0], bytes[1], stream[0], stream[1]}) ::close(fd);
}

TEST_F(NamedPipe, ReadOnlyOpenCannotWriteIntoThePipe) {
  const Hpipe pipe = make("\\pipe\\ro");
  int fd = -1;
  ASSERT_EQ(openNamedPipe("\\PIPE\\ro", false, &fd), kNoError);
  // The open ran in this same process and has already queued its connection, so one connect call
  // is enough.
  ASSERT_EQ(DosConnectNmPipe(pipe), kNoError);
  std::size_t written = 0;
  EXPECT_EQ(writeNamedPipe(fd, "x", 1, &written), kBrokenPipe);
  closeNamedPipe(fd);
  closeNamedPipe(pipe);
}

}  // namespace
