#include "platform/file_services.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pipe_names.h"
#include "platform/signals.h"
#include "tests/support/private_agent.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class FileServices : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/talvor-platform-XXXXXX";
    // mkdtemp replaces the X characters in place, so tmpl must be a writable array and holds the
    // real path only after the call.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before a
    // test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static Os2Error openForReading(const std::string& path, Handle* h) {
    return DosOpen(path.c_str(), h, kAttributeReadOnly, kOpenIfExistsFailIfNot,
                   kShareDenyNone | kAccessReadOnly);
  }

  fs::path dir_;
};

TEST_F(FileServices, OpensAnExistingFileAndReadsItInBlocks) {
  std::string path = write("cmds.tal", std::string(700, 'x'));
  Handle h = 0;
  ASSERT_EQ(openForReading(path, &h), kNoError);
  char block[512];
  std::uint16_t n = 0;
  ASSERT_EQ(DosRead(h, block, sizeof block, &n), kNoError);
  EXPECT_EQ(n, 512);
  ASSERT_EQ(DosRead(h, block, sizeof block, &n), kNoError);
  // 700 bytes are one full block of 512 and a rest of 188; a short read is no error.
  EXPECT_EQ(n, 188);
  ASSERT_EQ(DosRead(h, block, sizeof block, &n), kNoError);
  EXPECT_EQ(n, 0) << "end of input reads as 0 bytes";
  // Starts at a value the call should replace, so an untouched result does not pass for a
  // read-only state.
  std::uint16_t state = 99;
  ASSERT_EQ(DosQFHandState(h, &state), kNoError);
  EXPECT_EQ(state & kStateReadWrite, 0);
  EXPECT_EQ(DosClose(h), kNoError);
}

TEST_F(FileServices, RefusesWhatCannotBeReadAsAFileAndCreatesNothing) {
  Handle h = 0;
  std::string missing = (dir_ / "missing.tal").string();
  EXPECT_EQ(openForReading(missing, &h), kFileNotFound);
  EXPECT_FALSE(fs::exists(missing));
  // A missing directory on the way gives the same code as a missing file. In the next check a
  // plain file stands where a directory is needed, which is the case that gives kPathNotFound.
  EXPECT_EQ(openForReading((dir_ / "no/such/dir/x").string(), &h), kFileNotFound);
  EXPECT_EQ(openForReading(write("plain", "") + "/below", &h), kPathNotFound);
  EXPECT_EQ(openForReading(dir_.string(), &h), kAccessDenied) << "a directory";
  EXPECT_EQ(DosOpen(missing.c_str(), &h, kAttributeNormal, 0x0010, kAccessReadOnly),
            kInvalidParameter)
      << "only open-if-exists is offered";
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(FileServices, APipeNameIsNeverOpenedAsAFile) {
  // A file of that very name in the current directory must not be what the open finds.
  const testsupport::PrivateAgentPlace place(dir_.string());  // the pipe is looked for there
  fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  write("\\pipe\\demo", "1 A\r\n");
  Handle h = 0;
  EXPECT_NE(openForReading("\\pipe\\demo", &h), kNoError);
  fs::current_path(cwd);
}

TEST(PipeNames, OnlyTheNamespacePrefixInAnyCaseMakesAPipeName) {
  EXPECT_TRUE(isPipeName("\\pipe\\demo"));
  EXPECT_TRUE(isPipeName("\\PIPE\\demo"));
  // The prefix is enough, even with no name after it; without the closing backslash it is not a
  // pipe name.
  EXPECT_TRUE(isPipeName("\\Pipe\\"));
  EXPECT_FALSE(isPipeName("dir\\pipe\\demo"));
  EXPECT_FALSE(isPipeName("/tmp/pipe/demo"));
  EXPECT_FALSE(isPipeName("\\pipe"));
  EXPECT_FALSE(isPipeName(""));
}

TEST(HandleKinds, FilesDevicesAndMessagePipesAreToldApart) {
  std::uint16_t type = 99;
  int devNull = ::open("/dev/null", O_RDONLY);
  ASSERT_EQ(DosQHandType(static_cast<Handle>(devNull), &type, nullptr), kNoError);
  EXPECT_EQ(type, kHandleTypeDevice);
  ::close(devNull);

  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  // A SOCK_SEQPACKET socket keeps message boundaries, and that makes it a pipe here. The stream
  // socket and the ordinary pipe below count as files.
  ASSERT_EQ(DosQHandType(static_cast<Handle>(fds[0]), &type, nullptr), kNoError);
  EXPECT_EQ(type, kHandleTypePipe);
  std::uint16_t state = 0;
  ASSERT_EQ(DosQFHandState(static_cast<Handle>(fds[0]), &state), kNoError);
  EXPECT_EQ(state & kStateReadWrite, kStateReadWrite);
  ::close(fds[0]);
  ::close(fds[1]);

  // Byte streams keep no message boundaries: they are read like files.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  ASSERT_EQ(DosQHandType(static_cast<Handle>(fds[0]), &type, nullptr), kNoError);
  EXPECT_EQ(type, kHandleTypeFile);
  ::close(fds[0]);
  ::close(fds[1]);
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(DosQHandType(static_cast<Handle>(fds[0]), &type, nullptr), kNoError);
  EXPECT_EQ(type, kHandleTypeFile);
  ::close(fds[0]);
  ::close(fds[1]);

  EXPECT_EQ(DosQHandType(9999, &type, nullptr), kInvalidHandle);
}

TEST(TerminalReads, ALineEndsWithCrLfAsTheKeyboardDeviceGaveIt) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // Writing to the master acts as typing. The terminal hands on the line with a bare LF, and
  // DosRead makes it CR LF, so 6 bytes typed are read as 7.
  ASSERT_EQ(::write(master, "3 TSO\n", 6), 6);
  char block[512];
  std::uint16_t n = 0;
  ASSERT_EQ(DosRead(static_cast<Handle>(slave), block, sizeof block, &n), kNoError);
  EXPECT_EQ(std::string(block, n), "3 TSO\r\n");
  ::close(master);
  ::close(slave);
}

TEST(Writes, AReaderThatHasGoneGivesBrokenPipeNotASignal) {
  // Without this the first write to a pipe with no reader would raise SIGPIPE, whose default
  // action ends the whole test program before an error code can be returned.
  ignoreBrokenPipes();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  std::uint16_t written = 0;
  EXPECT_EQ(DosWrite(static_cast<Handle>(fds[1]), "OK\r\n", 4, &written), kBrokenPipe);
  ::close(fds[1]);

  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  // The peer is still open, so this write succeeds; the same write after the peer closes gives
  // kBrokenPipe, as on the ordinary pipe above.
  ASSERT_EQ(DosWrite(static_cast<Handle>(fds[0]), "0 5 ", 4, &written), kNoError);
  EXPECT_EQ(written, 4);
  ::close(fds[1]);
  EXPECT_EQ(DosWrite(static_cast<Handle>(fds[0]), "0 5 ", 4, &written), kBrokenPipe);
  ::close(fds[0]);
  EXPECT_EQ(DosWrite(9999, "x", 1, &written), kInvalidHandle);
}

TEST(Writes, OneWriteIsOneMessageOnAMessagePipe) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  DosWrite(static_cast<Handle>(fds[0]), "first", 5, nullptr);
  DosWrite(static_cast<Handle>(fds[0]), "second", 6, nullptr);
  char block[512];
  std::uint16_t n = 0;
  // The buffer has room for both messages, so getting "first" alone shows that a read stops at the
  // message boundary.
  ASSERT_EQ(DosRead(static_cast<Handle>(fds[1]), block, sizeof block, &n), kNoError);
  EXPECT_EQ(std::string(block, n), "first");
  ASSERT_EQ(DosRead(static_cast<Handle>(fds[1]), block, sizeof block, &n), kNoError);
  EXPECT_EQ(std::string(block, n), "second");
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
