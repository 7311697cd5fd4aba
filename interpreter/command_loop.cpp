/*
 * Drives one conversation: blocks from the input channel go into the cutter, which fills the
 * state's command line, and each line goes to the option dispatcher or the EHLLAPI executor. The
 * channel kind, found once at the start, decides on the prompt and the "OK" and blank replies. The
 * line status and failure mark left by a line then decide whether it is logged and whether the run
 * stops.
 */
#include "interpreter/command_loop.h"

#include <cstdio>
#include <string_view>

#include "interpreter/automation.h"
#include "interpreter/command_log.h"
#include "interpreter/ehllapi_executor.h"
#include "interpreter/interpreter_state.h"
#include "interpreter/line_cutter.h"
#include "interpreter/open_errors.h"
#include "interpreter/option_commands.h"
#include "interpreter/replies.h"
#include "platform/file_services.h"
#include "platform/process_exit.h"
#include "platform/screen.h"

namespace interpreter {

namespace {

constexpr std::string_view kPrompt = " TALVOR>";

bool isCommandStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*';
}

[[noreturn]] void readFailure(platform::Os2Error code) {
  std::fprintf(stderr, "READFAIL: Read failure on input file.  OS/2 error code: %u.\r\n",
               static_cast<unsigned>(code));
  explainOpenError(code);
  platform::DosExit(platform::kExitProcess, 1);
}

// Reads the next block into the cutter; a failed read ends the process.
void readBlock(platform::Handle inputHandle, LineCutter& cutter) {
  char block[kBlockSize];
  std::uint16_t count = 0;
  const platform::Os2Error rc = platform::DosRead(inputHandle, block, sizeof block, &count);
  if (rc != platform::kNoError) readFailure(rc);
  cutter.supply(block, count);
}

void runLine(InterpreterState& state) {
  CommandLine& line = state.commandLine;
  const char first = line.text[0];
  if (first == '-' || first == '?') {
    dispatchOption(state);
    return;
  }
  if (line.length > 0 && isCommandStart(first)) {
    if (state.echoOn) {
      writeReply(platform::kStandardOutput,
                 formatText("ECHOCOMD: Input Command: %s\r\n", line.text));
    }
    // A line starting with '*' is echoed but never executed, so its status stays at the 0 set
    // before it.
    if (first != '*') {
      state.lineStatus = runEhllapiCommand(line.text, state.delimiter, state.protectedParameter,
                                           state.outputHandle, state.channelKind, state.autoWaitOn);
    }
    // On a pipe only '*' lines get "OK" here; on a device a command with status 0 gets it too.
    if (state.lineStatus == 0 && (state.channelKind == ChannelKind::Device ||
                                  (first == '*' && state.channelKind == ChannelKind::Pipe))) {
      writeReply(state.outputHandle, "OK\r\n");
    }
    return;
  }
  if (state.channelKind == ChannelKind::Pipe) writeReply(state.outputHandle, " ");
}

// Two letters of the same case are enough: "EXIT" and "ex" both end the loop, "Ex" does not.
bool isExit(const CommandLine& line) {
  return line.length >= 2 && ((line.text[0] == 'E' && line.text[1] == 'X') ||
                              (line.text[0] == 'e' && line.text[1] == 'x'));
}

}  // namespace

std::uint16_t runCommandLoop(platform::Handle inputHandle, platform::Handle outputHandle) {
  automation();  // a bad setting is reported before the first line
  InterpreterState state;
  state.inputHandle = inputHandle;
  state.outputHandle = outputHandle;
  std::uint16_t type = 0;
  platform::DosQHandType(inputHandle, &type, nullptr);
  state.channelKind = channelKindFromType(type);

  if (state.channelKind == ChannelKind::Device) {
    // ANSI handling must be on before the reset sequence below is written.
    platform::VioSetAnsi(platform::kAnsiOn, platform::kVioHandle);
    writeScreen("\x1b[0m");
    writeScreen(kPrompt);
  }

  LineCutter cutter(state.channelKind);
  // The cutter needs its first block before it can be asked about the end of input.
  readBlock(inputHandle, cutter);
  if (!cutter.endOfInput()) {
    CommandLine logCopy;
    for (;;) {
      while (cutter.cut(state.commandLine) == LineCutter::Step::NeedBlock) {
        readBlock(inputHandle, cutter);
      }
      // The log keeps the line as read, before the executor splits it.
      const bool logThisLine = state.loggingOn;
      if (logThisLine) logCopy = state.commandLine;
      // Tested before the line is run, so the exit line is neither echoed, executed nor logged.
      if (isExit(state.commandLine)) break;

      runLine(state);
      const bool failed = takeLineFailed();

      // Logging must be on both before and after the line, which keeps out the -L line that opens
      // the log and the one that closes it. A -L line that moves from one open log to another
      // passes both tests, but its status of -1 keeps it out of the new file.
      if (logThisLine && state.loggingOn && state.lineStatus >= 0) {
        logCommandLine(state.logFile, std::string_view(logCopy.text, logCopy.length));
      }
      // Comes after the logging step, so a failed line can still reach the log before the run
      // ends.
      if (failed && automation().stopOnError) {
        std::fputs("STOPPING: The run ends at the first failed line (TALVOR_STOP_ON_ERROR=1).\r\n",
                   stderr);
        if (state.logFile != nullptr) std::fclose(state.logFile);
        platform::DosClose(inputHandle);
        return kStoppedOnErrorExit;
      }
      if (state.channelKind == ChannelKind::Device) writeScreen(kPrompt);
      // Cleared only once the line is done, because cut is called again with the same line after
      // each new block.
      state.commandLine.clear();
      state.lineStatus = 0;
      if (cutter.endOfInput()) break;
    }
  }

  if (state.logFile != nullptr) std::fclose(state.logFile);
  platform::DosClose(inputHandle);
  return 0;
}

}  // namespace interpreter
