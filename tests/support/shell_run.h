// Runs a built program as a user does from a shell: optionally on a pseudo-terminal that stands
// for the keyboard and the screen, with its standard output and standard error captured apart from
// the screen. The test process is a subreaper, so the programs the run starts are its children
// once their parent has gone, and their ends can be waited for too.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class ProgramRun {
 public:
  struct Options {
    bool terminal = true;  // keyboard and screen on a pseudo-terminal, typed keys not echoed,
                           // output bytes as written
    std::string input;     // without a terminal: all of standard input
    std::vector<std::string> environment;  // NAME=value, added to the test's own
  };

  ProgramRun(const std::vector<std::string>& argv, const Options& options);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Keys typed on the terminal.
  void type(const std::string& keys);

  // Waits until the text has appeared (after the part already waited for), with a generous
  // safety limit; false when it never does.
  bool waitScreen(const std::string& text);
  bool waitOutput(const std::string& text);
  bool waitError(const std::string& text);
  // The same, searching all the output seen, in whatever order things came.
  bool waitOutputAnywhere(const std::string& text);

  // Everything seen so far.
  const std::string& screen() const { return screen_; }
  const std::string& output() const { return output_; }
  const std::string& error() const { return error_; }

  // Waits for the program's end and reads what is left; its exit status, -1 when killed.
  int exitStatus();

  pid_t pid() const { return pid_; }

  // The processes the program started (read while it runs).
  std::vector<pid_t> children() const;

 private:
  bool waitFor(const std::string& text, std::string& seen, std::size_t& from);
  void pump(int timeoutMs);

  pid_t pid_ = -1;
  pid_t holder_ = -1;   // the terminal's session leader
  int report_fd_ = -1;  // the holder reports the program's pid and status here
  int hold_fd_ = -1;    // closed when the run is over
  int terminal_ = -1;
  int output_fd_ = -1;
  int error_fd_ = -1;
  std::string screen_, output_, error_;
  std::size_t screenFrom_ = 0, outputFrom_ = 0, errorFrom_ = 0;
  int status_ = -2;
};

inline constexpr int kReapedByItsParent = -3;
inline constexpr int kStillRunning = -2;

// The exit status of a process that the run started, once it has ended and come to the test
// process; -1 when it did not exit normally, kReapedByItsParent when its own parent reaped it.
int exitStatusOfOrphan(pid_t pid);

// True once the process is gone altogether, reaped by its parent (a zombie stays in /proc).
bool endsWithoutZombie(pid_t pid);

}  // namespace e2e
