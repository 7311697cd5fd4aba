// A program on a pseudo-terminal: the test types at its keyboard and reads its screen.
//
//   PtySession talvor({.program = TALVOR_PATH});
//   ASSERT_TRUE(talvor.waitForScreen(" TALVOR>"));
//   talvor.type("-V\n");
//   ASSERT_TRUE(talvor.waitForScreen("TALVOR ver"));
//
// The terminal is the program's controlling terminal (its screen and keyboard) and its
// standard input; standard output goes to the terminal too unless a file is named for it.
// The terminal does no output processing: the screen holds the program's bytes unchanged,
// and a typed Enter echoes as a line feed.
// Waits end as soon as the text shows; the timeout is only a safety net.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

struct PtyOptions {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> environment;  // NAME=value, added
  std::string standardOutputFile;        // empty: the terminal
  std::string workingDirectory;
};

class PtySession {
 public:
  explicit PtySession(const PtyOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void type(const std::string& keys);

  // Everything shown so far (the terminal's output bytes, escape sequences included).
  const std::string& screen();

  // True once text has shown after position from (an offset into screen()).
  bool waitForScreen(const std::string& text, std::size_t from = 0,
                     std::chrono::seconds safetyTimeout = std::chrono::seconds{30});

  // The exit code, or 128 + signal; -1 if it has not ended within the safety timeout.
  int waitForExit(std::chrono::seconds safetyTimeout = std::chrono::seconds{30});

  // The terminal's mode as the program left it.
  termios terminalMode() const;

  // Hangs the terminal up: the master side closes.
  void hangUp();

 private:
  void readAvailable(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  int exitStatus_ = -1;
  bool exited_ = false;
  std::string screen_;
};

}  // namespace e2e
