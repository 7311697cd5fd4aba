// The library as Regina loads it: dlopen, the two exports by name, called with the items the
// interpreter passes. The interpreter itself is stood in for by these calls, the interpreter
// behind the pipe by fake_talvor.
#include "tests/support/pipe_peers.h"

#include <rexxsaa.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Arg = std::optional<std::string>;

// Loads the module once for the suite and sends the tests' calls through call(), which plays the
// interpreter's part. The base class is set up first and torn down last, around the change to
// TALVOR_PROGRAM.
class Quillink : public testsupport::PrivatePipeDirectory {
 protected:
  static void SetUpTestSuite() {
    library_ = ::dlopen(QUILLINK_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    openquil_ = reinterpret_cast<RexxFunctionHandler*>(::dlsym(library_, "OPENQUIL"));
    sendquil_ = reinterpret_cast<RexxFunctionHandler*>(::dlsym(library_, "SENDQUIL"));
  }
  void SetUp() override {
    PrivatePipeDirectory::SetUp();
    // A failed load or lookup leaves these null; the check here stops a test before it calls
    // through a null pointer.
    ASSERT_NE(openquil_, nullptr);
    ASSERT_NE(sendquil_, nullptr);
    ::setenv("TALVOR_PROGRAM", FAKE_TALVOR, 1);
  }
  void TearDown() override {
    ::unsetenv("TALVOR_PROGRAM");
    PrivatePipeDirectory::TearDown();
  }

  // Calls the function as Regina does: a fresh 256-byte result buffer, omitted arguments
  // passed with a null pointer.
  static std::string call(RexxFunctionHandler* f, const char* name, const std::vector<Arg>& args) {
    std::vector<RXSTRING> argv(args.size());
    // An omitted argument becomes a null pointer, while an empty string keeps a non-null one with
    // length 0. The pointers lead into args, which outlives the call.
    for (std::size_t i = 0; i < args.size(); ++i) {
      argv[i].strptr = args[i] ? const_cast<char*>(args[i]->data()) : nullptr;
      argv[i].strlength = args[i] ? args[i]->size() : 0;
    }
    char buffer[RXAUTOBUFLEN];
    // The X filling exposes a result whose bytes were never written. The length the function sets,
    // not a terminating zero, bounds what is read.
    std::memset(buffer, 'X', sizeof buffer);
    RXSTRING result{sizeof buffer, buffer};
    EXPECT_EQ(f(name, static_cast<ULONG>(args.size()), argv.data(), "SESSION", &result), 0UL);
    std::string out(result.strptr, result.strlength);
    // The function may hand back memory of its own instead of the buffer; the caller then has to
    // free it.
    if (result.strptr != buffer) RexxFreeMemory(result.strptr);
    return out;
  }
  static std::string openquil(const std::vector<Arg>& args) {
    return call(openquil_, "OPENQUIL", args);
  }
  static std::string sendquil(const std::vector<Arg>& args) {
    return call(sendquil_, "SENDQUIL", args);
  }

  static inline void* library_ = nullptr;
  static inline RexxFunctionHandler* openquil_ = nullptr;
  static inline RexxFunctionHandler* sendquil_ = nullptr;
};

TEST_F(Quillink, ExportsOnlyItsTwoFunctions) {
  // Both are mangled names of internal C++ functions; finding either would mean that the module
  // exports its internals.
  EXPECT_EQ(::dlsym(library_, "_ZN9rexxfuncs15parseHandleTextEPKcm"), nullptr);
  EXPECT_EQ(::dlsym(library_, "_ZN8platform13DosMakeNmPipeEPKcPtttttj"), nullptr);
}

TEST_F(Quillink, ConversationFromOpenToClose) {
  const std::string handle = openquil({"\\pipe\\rexx"});
  ASSERT_GE(handle.size(), 2U) << handle;
  EXPECT_TRUE(handle[0] >= '0' && handle[0] <= '9') << handle;
  EXPECT_EQ(handle.back(), ' ');
  EXPECT_EQ(handle.find(' '), handle.size() - 1);

  EXPECT_EQ(sendquil({handle, "3 TSO@E"}), "<3 TSO@E>");
  // The explicit length 5 keeps the zero byte and the line end in the text; with the two brackets
  // the reply has 7 bytes.
  EXPECT_EQ(sendquil({handle, std::string("a\0b\r\n", 5), "ignored third"}),
            std::string("<a\0b\r\n>", 7));
  EXPECT_EQ(sendquil({handle, "CLOSEPIPE"}), "<CLOSEPIPE>") << "only the exact word closes";
  EXPECT_EQ(sendquil({handle, " closepipe"}), "< closepipe>");
  // Pipe names compare without regard to case, so this asks for the name already open.
  EXPECT_EQ(openquil({"\\PIPE\\REXX"}), "MKPIPERR: Pipe Busy.");

  EXPECT_EQ(sendquil({handle, "closepipe"}), "");
  EXPECT_EQ(sendquil({handle, "* after"}), "TRPIPERR: Unknown Pipe Error: 6");
  const std::string again = openquil({"\\pipe\\rexx"});
  EXPECT_TRUE(again[0] >= '0' && again[0] <= '9') << "the name is free again: " << again;
  sendquil({again, "closepipe"});
}

TEST_F(Quillink, PeerThatEndsGivesBrokenPipe) {
  const std::string handle = openquil({"\\pipe\\quit"});
  ASSERT_TRUE(handle[0] >= '0' && handle[0] <= '9') << handle;
  EXPECT_EQ(sendquil({handle, "quit"}), "TRPIPERR: Unknown Pipe Error: 109");
  // The broken pipe keeps its handle until closepipe, so a second send still gets 109 and not the
  // 6 of an unknown handle.
  EXPECT_EQ(sendquil({handle, "* more"}), "TRPIPERR: Unknown Pipe Error: 109");
  sendquil({handle, "closepipe"});
}

TEST_F(Quillink, OpenRefusesAMissingOrTooLongNameAndCreatesNothing) {
  EXPECT_EQ(openquil({}), "MKPIPERR: Invalid Pipe Parameter.");
  EXPECT_EQ(openquil({std::nullopt, "x"}), "MKPIPERR: Invalid Pipe Parameter.");
  // With the 6 characters of the prefix this name has 247, one too many; the name of 246 below is
  // accepted.
  EXPECT_EQ(openquil({"\\pipe\\" + std::string(241, 'n')}), "MKPIPERR: Invalid Pipe Parameter.");
  // A zero byte inside the name is refused; the name is not cut short to the part before it.
  EXPECT_EQ(openquil({std::string("\\pipe\\a\0b", 9)}), "MKPIPERR: Invalid Pipe Parameter.");
  EXPECT_EQ(openquil({"nopipe"}), "MKPIPERR: Pipe Unopened - Path Not Found.");
  const std::string longest = openquil({"\\pipe\\" + std::string(240, 'n')});
  EXPECT_TRUE(longest[0] >= '0' && longest[0] <= '9') << longest;
  sendquil({longest, "closepipe"});
}

TEST_F(Quillink, OpenReportsAStartFailureAndClosesThePipe) {
  ::setenv("TALVOR_PROGRAM", "/nonexistent/talvor", 1);
  EXPECT_EQ(openquil({"\\pipe\\nostart"}),
            "CREPGMER: Unable to start TALVOR.EXE, request failed with return code: 2\n");
  ::setenv("TALVOR_PROGRAM", FAKE_TALVOR, 1);
  // Opening the same name again would answer Pipe Busy if the failed call had left its pipe open.
  const std::string handle = openquil({"\\pipe\\nostart"});
  EXPECT_TRUE(handle[0] >= '0' && handle[0] <= '9') << "the failed call left nothing: " << handle;
  sendquil({handle, "closepipe"});
}

TEST_F(Quillink, OpenReportsAPeerThatNeverConnects) {
  ::setenv("TALVOR_PROGRAM", "/bin/true", 1);
  // This program starts well but ends without opening the pipe, so the failure comes from the wait
  // for a connection, not from the start.
  EXPECT_EQ(openquil({"\\pipe\\silent"}),
            "NOCONECT: Unable to establish connection to TALVOR via the pipe.\n");
}

TEST_F(Quillink, SendChecksItsArgumentsInOrder) {
  EXPECT_EQ(sendquil({}), "INCOPARM: SendQuil requires two parameters.\n");
  EXPECT_EQ(sendquil({"5 "}), "INCOPARM: SendQuil requires two parameters.\n");
  EXPECT_EQ(sendquil({"5 ", std::nullopt, "x"}), "INCOPARM: SendQuil requires two parameters.\n");
  const char* notNumeric =
      "NOTNUMER: SendQuil requires a numeric pipe handle for its first parameter.\n";
  // The handle is checked before the text is acted on, so even closepipe gets this answer.
  EXPECT_EQ(sendquil({"x", "closepipe"}), notNumeric);
  EXPECT_EQ(sendquil({std::nullopt, "* x"}), notNumeric);
  EXPECT_EQ(sendquil({"", "* x"}), notNumeric);

  const std::string handle = openquil({"\\pipe\\order"});
  ASSERT_TRUE(handle[0] >= '0' && handle[0] <= '9') << handle;
  EXPECT_EQ(sendquil({" " + handle, "closepipe"}), notNumeric) << "and the pipe stays open";
  EXPECT_EQ(sendquil({handle, "* still open"}), "<* still open>");
  sendquil({handle, "closepipe"});
}

// A number that is not a pipe of OPENQUIL's is never written to or closed, whatever it is.
TEST_F(Quillink, SendTouchesNoHandleButItsOwnPipes) {
  const int file = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // The descriptor is open in this process, yet OPENQUIL did not make it: a send gets 6, and
  // closepipe gives its usual empty answer but closes nothing.
  const std::string text = std::to_string(file) + " ";
  EXPECT_EQ(sendquil({text, "* x"}), "TRPIPERR: Unknown Pipe Error: 6");
  EXPECT_EQ(sendquil({text, "closepipe"}), "");
  EXPECT_NE(::fcntl(file, F_GETFD), -1) << "the file is still open";
  ::close(file);
  EXPECT_EQ(sendquil({"1", "* x"}), "TRPIPERR: Unknown Pipe Error: 6");
  EXPECT_EQ(sendquil({"65541", "* x"}), "TRPIPERR: Unknown Pipe Error: 6");

  const std::string handle = openquil({"\\pipe\\wrap"});
  ASSERT_TRUE(handle[0] >= '0' && handle[0] <= '9') << handle;
  // Adding 65536 gives a number whose low 16 bits equal the handle: for 5 that is 65541. Cut down
  // to 16 bits it would close the live pipe, which the next send shows is still there.
  const unsigned wrapped = static_cast<unsigned>(std::stoul(handle)) + 65536U;
  EXPECT_EQ(sendquil({std::to_string(wrapped), "closepipe"}), "");
  EXPECT_EQ(sendquil({handle, "* alive"}), "<* alive>")
      << "a number that wraps onto a handle is not it";
  sendquil({handle, "closepipe"});
}

}  // namespace
