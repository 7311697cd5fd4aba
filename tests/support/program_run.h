// Running a built program as a user would, for end-to-end tests.
//
//   RunResult r = runProgram({.program = TALVOR_PATH, .args = {"cmds.tal"}});
//   EXPECT_EQ(r.exitCode, 0);
//   EXPECT_EQ(r.standardOutput, "...");
//
// The program runs in a session of its own without a controlling terminal, so nothing it
// writes to the screen reaches the terminal the tests were started from. Standard input is
// a file (or /dev/null); standard output and standard error are captured apart.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

struct RunOptions {
  std::string program;
  std::vector<std::string> args;
  std::string standardInputFile;         // empty: /dev/null
  std::vector<std::string> environment;  // NAME=value, added to this process's environment
  std::string workingDirectory;          // empty: this process's
  std::chrono::seconds safetyTimeout{60};
};

struct RunResult {
  std::string standardOutput;
  std::string standardError;
  int exitCode = -1;   // -1 when the program did not exit normally
  int termSignal = 0;  // the signal that ended it, if one did
  bool timedOut = false;
};

RunResult runProgram(const RunOptions& options);

// argv and envp for execve, built from options (the strings live as long as the vectors).
std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& args);
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& additions);
std::vector<char*> pointersTo(std::vector<std::string>& strings);

}  // namespace e2e
