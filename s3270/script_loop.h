// The scripting protocol over one stream of lines: each line's actions run in turn, and the
// answer is their data lines, the status line, and ok or error. The stream is standard input
// and output, or one script connection of -scriptport.
#pragma once

#include <string>

#include "s3270/emulator.h"

namespace s3270 {

class ScriptStream {
 public:
  virtual ~ScriptStream() = default;
  // The next line without its newline; false at the end of the input.
  virtual bool readLine(std::string* line) = 0;
  // False once the other end has gone.
  virtual bool write(const std::string& text) = 0;
};

// Standard input and output.
class StandardStream final : public ScriptStream {
 public:
  bool readLine(std::string* line) override;
  bool write(const std::string& text) override;
};

// A connected socket, closed with the stream.
class SocketStream final : public ScriptStream {
 public:
  explicit SocketStream(int fd) : fd_(fd) {}
  ~SocketStream() override;
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;
  bool readLine(std::string* line) override;
  bool write(const std::string& text) override;

 private:
  int fd_;
  std::string pending_;  // read past the last line handed out
};

struct ScriptSettings {
  bool utf8 = false;       // lines and answers in UTF-8
  std::string loginMacro;  // actions run once each new connection to the host is up
};

enum class ScriptEnd { EndOfInput, Quit };

// Runs the stream's lines until it ends or an action asks to quit.
ScriptEnd runScript(Emulator& emulator, ScriptStream& stream, const ScriptSettings& settings);

}  // namespace s3270
