// Running a program with text on its standard input, as a print command is run: found on PATH
// by posix_spawnp, no shell between, and what it writes (standard output and error together)
// kept for its caller to show. The program starts with no signal blocked and SIGPIPE at its
// default, whatever the caller has; one that stops reading raises no SIGPIPE in the caller.
// It is given up to the time-out to take the text and end, then killed.
//
//   platform::FedRun run = platform::feedProgram({"lp"}, text, 30000);
//   if (run.end == platform::FedEnd::NotFound) say("no print system: lp is not installed");
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class FedEnd : unsigned char {
  Exited,    // it ended by itself: see status
  NotFound,  // no such program on PATH
  Failed,    // it could not be started, it was killed by a signal or ran past the time-out
};

struct FedRun {
  FedEnd end = FedEnd::Failed;
  int status = 0;      // its exit status, when it exited
  std::string output;  // what it wrote, up to 4 KiB
  std::string error;   // why it failed, when it did
};

// What of the program's output is kept. A program that leaves a child of its own behind (a
// clipboard owner) holds its output open: with None it goes to /dev/null, and the run ends
// when the program itself has ended.
enum class FedOutput : unsigned char {
  Both,            // standard output and standard error together
  StandardOutput,  // standard output alone; standard error goes to /dev/null
  None,
};

// argv[0] is the program's name.
FedRun feedProgram(const std::vector<std::string>& argv, std::string_view input, int timeoutMs,
                   FedOutput output = FedOutput::Both);

}  // namespace platform
