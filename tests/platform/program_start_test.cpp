/*
 * Checks how a program is found and started, and what the started program receives. The search
 * tests build small files in the fixture's directory and ask for them by name. The start tests run
 * argv_recorder, which writes what it was given to the file named by RECORD_FILE; the test then
 * waits for that record and looks for expected lines. RECORD_FILE must therefore be set before the
 * start, and it is removed again afterwards.
 */
#include "platform/program_start.h"
#include "platform/named_pipe.h"
#include "tests/support/pipe_peers.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace platform;

class ProgramStart : public testsupport::PrivatePipeDirectory {
 protected:
  // A new file gets no execute permission from ofstream, so without the chmod the search would
  // pass it over.
  std::string writeExecutable(const std::string& name) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // Waits for the recorder to finish its record; empty when it never does.
  std::string record(const std::string& file) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The start does not wait for the program, so the file may be missing or half written at
    // first. The "end" line is the sign that the rest is there.
    while (std::chrono::steady_clock::now() < limit) {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("end\n") != std::string::npos) return text.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
  }
};

TEST_F(ProgramStart, NeverFindsAProgramInTheCurrentDirectoryByItself) {
  writeExecutable("prog");
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // The current directory now holds an executable "prog", so a search that kept ".", the empty
  // entry or "relative" as they stand could reach it. Only /usr/bin is absolute among the PATH
  // entries set next.
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  ::setenv("PATH", ".::relative:/usr/bin", 1);
  const std::vector<std::string> dirs = programSearchDirectories();
  EXPECT_EQ(findProgram("prog", dirs), "");
  for (const std::string& d : dirs) EXPECT_EQ(d[0], '/') << d;
  EXPECT_EQ(findProgram("./prog", dirs), "./prog") << "a name with a directory stands as given";
  // The working directory has to be left again before teardown, since it belongs to the fixture.
  ASSERT_EQ(::chdir(old), 0);
}

TEST_F(ProgramStart, LooksBesideTheCallingProgramFirst) {
  const std::vector<std::string> dirs = programSearchDirectories();
  ASSERT_FALSE(dirs.empty());
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  // readlink adds no terminating zero, so the length it returned sets the end of the string.
  const std::string self(exe, static_cast<std::size_t>(n));
  EXPECT_EQ(dirs.front(), self.substr(0, self.rfind('/')));
  EXPECT_EQ(findProgram("argv_recorder", dirs), dirs.front() + "/argv_recorder");
}

TEST_F(ProgramStart, SkipsFilesThatAreNotExecutablePrograms) {
  const std::string path = writeExecutable("plain");
  ::chmod(path.c_str(), 0644);
  // A directory with mode 0755 has its execute bits set, so testing those bits alone would take it
  // for a program.
  ASSERT_EQ(::mkdir((dir_ + "/adir").c_str(), 0755), 0);
  EXPECT_EQ(findProgram("plain", {dir_}), "");
  EXPECT_EQ(findProgram("adir", {dir_}), "");
  writeExecutable("good");
  EXPECT_EQ(findProgram("good", {dir_}), dir_ + "/good");
}

TEST_F(ProgramStart, ReportsAMissingProgramWithItsName) {
  char failName[100] = {};
  ResultCodes result;
  // The block is a program name, a zero, the arguments and a closing zero. On failure the name
  // that could not be found is stored in failName.
  EXPECT_EQ(DosExecPgm(failName, sizeof failName, kExecAsyncResult, "TALVOR\0x\0", nullptr, &result,
                       "no-such-program-here"),
            kFileNotFound);
  EXPECT_STREQ(failName, "no-such-program-here");
}

TEST_F(ProgramStart, GivesTheArgumentBlockAsTwoArgumentsAndNoInheritedPipe) {
  Hpipe pipe = 0;
  ASSERT_EQ(DosMakeNmPipe("\\pipe\\inherit", &pipe, kNpOpenMode, kNpPipeMode, 4096, 4096, 0),
            kNoError);
  const std::string file = dir_ + "/record";
  ::setenv("RECORD_FILE", file.c_str(), 1);
  // The caller's blocked signals are not passed on.
  sigset_t block;
  // SIGUSR1 is blocked just for the start, and the record must still show an empty mask. The
  // caller's own mask is restored before the result is asserted, so a failure cannot leave the
  // signal blocked.
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigset_t old;
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &block, &old), 0);

  char arguments[256] = "TALVOR";
  const std::string argument = std::to_string(pipe) + " and blanks";
  // "TALVOR" and its zero take 7 bytes, so the argument starts at offset 7. The rest of the array
  // is zero and closes the block. With pipe number 5 the argument is "5 and blanks", which has to
  // arrive as one argument, not three.
  std::memcpy(arguments + 7, argument.c_str(), argument.size() + 1);
  char failName[100];
  ResultCodes result;
  const Os2Error rc = DosExecPgm(failName, sizeof failName, kExecAsyncResult, arguments, nullptr,
                                 &result, "argv_recorder");
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ASSERT_EQ(rc, kNoError);
  EXPECT_GT(result.processId, 0);
  const std::string text = record(file);
  EXPECT_NE(text.find("argc=2\nargv0=TALVOR\nargv1=" + argument + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("fd=closed\n"), std::string::npos) << text;
  EXPECT_NE(text.find("SigBlk:\t0000000000000000\n"), std::string::npos) << text;
  closeNamedPipe(pipe);
  ::unsetenv("RECORD_FILE");
}

// An environment block is the program's whole environment: here the caller's with one more.
TEST_F(ProgramStart, GivesTheProgramTheEnvironmentBlock) {
  const std::string file = dir_ + "/record";
  ::setenv("RECORD_FILE", file.c_str(), 1);
  ::setenv("TALVOR_PIPE_DIR", "/replaced", 1);
  // The block is a snapshot, so removing the variable from the caller right after it does not
  // matter. /replaced is still set at this moment, which shows that the new value takes the place
  // of the old one instead of standing beside it.
  const std::string block = environmentBlockWith("TALVOR_PIPE_DIR", "/given/dir");
  ::unsetenv("TALVOR_PIPE_DIR");
  char failName[100];
  ResultCodes result;
  ASSERT_EQ(DosExecPgm(failName, sizeof failName, kExecAsyncResult, "TALVOR\0\0", block.c_str(),
                       &result, "argv_recorder"),
            kNoError);
  ::unsetenv("RECORD_FILE");
  const std::string text = record(file);
  EXPECT_NE(text.find("pipedir=/given/dir\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("/replaced"), std::string::npos) << text;
}

TEST_F(ProgramStart, LeavesNoZombieOfAnEndedProgram) {
  const std::string file = dir_ + "/record";
  ::setenv("RECORD_FILE", file.c_str(), 1);
  char failName[100];
  ResultCodes result;
  ASSERT_EQ(DosExecPgm(failName, sizeof failName, kExecAsyncResult, "TALVOR\0\0", nullptr, &result,
                       "argv_recorder"),
            kNoError);
  ::unsetenv("RECORD_FILE");
  // Once reaped, the process is gone from /proc altogether (a zombie would stay there).
  const std::string proc = "/proc/" + std::to_string(result.processId);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  struct stat st {};
  // The test never waits for the child itself, so the entry can vanish only if the starting side
  // collects the ended process.
  while (::stat(proc.c_str(), &st) == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(::stat(proc.c_str(), &st), 0) << "process " << result.processId << " was not reaped";
}

}  // namespace
