#include "interpreter/command_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/replies.h"
#include "platform/user_file.h"

namespace interpreter {

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The name starts at the fourth character (the third, normally a blank, never belongs to
// it), after any white space, and runs to the end of the line, blanks included.
std::string logNameOf(const char* line) {
  const std::size_t length = std::strlen(line);
  if (length < 4) return {};
  const char* name = line + 3;
  while (isWhiteSpace(*name)) ++name;
  return name;
}

}  // namespace

void switchCommandLog(InterpreterState& state) {
  std::string name = logNameOf(state.commandLine.text);
  if (state.logFile != nullptr && name.empty()) {
    std::fclose(state.logFile);
    state.logFile = nullptr;
    state.loggingOn = false;
    state.logFileName.clear();
    writeReply(state.outputHandle, "LOGFLCLO: Log file now closed.\r\n");
    return;
  }
  if (name.empty()) name = kDefaultLogName;
  std::string why;
  std::FILE* log = platform::openUserStream(name, platform::UserFileWrite::Empty, &why);
  if (log == nullptr) {
    // A log already open goes on, and the status keeps naming it.
    if (state.logFile == nullptr) state.logFileName = name;
    writeReply(state.outputHandle, formatText("INVLGOPN: Can't open %s\r\n", name.c_str()));
    std::fprintf(stderr, "LOGERROR: %s: %s\r\n", name.c_str(), why.c_str());
    return;
  }
  if (state.logFile != nullptr) std::fclose(state.logFile);
  state.logFile = log;
  state.logFileName = name;
  state.loggingOn = true;
  writeReply(state.outputHandle,
             formatText("VALOGOPN: Commands being logged to file %s\r\n", name.c_str()));
  state.lineStatus = -1;
}

void logCommandLine(std::FILE* logFile, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), logFile);
  std::fwrite("\r\n", 1, 2, logFile);
  std::fflush(logFile);
}

}  // namespace interpreter
