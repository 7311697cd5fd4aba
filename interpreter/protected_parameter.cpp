#include "interpreter/protected_parameter.h"

#include "interpreter/interpreter_state.h"
#include "interpreter/replies.h"
#include "platform/file_services.h"
#include "platform/keyboard.h"
#include "platform/process_exit.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace interpreter {

namespace {

constexpr char kNormal[] = "\x1b[0m";
constexpr char kPrompt[] = "Enter the protected parameter (input will be invisible) >>\x1b[8m";
constexpr std::uint16_t kExitBreak = 8;

// Runs in signal context. The screen's attributes are put back so that the terminal the
// user returns to shows what is typed again.
void abortProtectedInput() {
  platform::VioSetAnsi(platform::kAnsiOff, platform::kVioHandle);
  platform::VioWrtTTY(kNormal, sizeof kNormal - 1, platform::kVioHandle);
  platform::DosExit(platform::kExitProcess, kExitBreak);
}

enum class LineRead { Ended, Value, TooLong };

// One line of standard input, byte by byte so that nothing after its line end is taken from
// the channel; carriage returns are dropped, the line feed is not stored.
LineRead readStandardInputLine(std::string& line) {
  bool anyByte = false;
  bool tooLong = false;
  for (;;) {
    char byte = 0;
    std::uint16_t count = 0;
    if (platform::DosRead(platform::kStandardInput, &byte, 1, &count) != 0 || count == 0) break;
    anyByte = true;
    if (byte == '\n') break;
    if (byte == '\r') continue;
    if (line.size() < kLineLimit) {
      line.push_back(byte);
    } else {
      tooLong = true;
    }
  }
  if (!anyByte) return LineRead::Ended;
  return tooLong ? LineRead::TooLong : LineRead::Value;
}

}  // namespace

void promptProtectedParameter(std::string& protectedParameter, platform::Handle outputHandle) {
  platform::DosSetSigHandler(abortProtectedInput, platform::kSigActionAccept,
                             platform::kSignalCtrlBreak);
  platform::DosSetSigHandler(abortProtectedInput, platform::kSigActionAccept,
                             platform::kSignalCtrlC);
  platform::VioSetAnsi(platform::kAnsiOn, platform::kVioHandle);
  std::string line;
  LineRead result;
  {
    // Echo goes off before the prompt shows, so that nothing typed after it is seen.
    platform::StandardInputUnechoed unechoed;
    writeScreen(kNormal);
    writeScreen(kPrompt);
    result = readStandardInputLine(line);
  }
  writeScreen(kNormal);
  platform::DosSetSigHandler(nullptr, platform::kSigActionDefault, platform::kSignalCtrlBreak);
  platform::DosSetSigHandler(nullptr, platform::kSigActionDefault, platform::kSignalCtrlC);

  if (result == LineRead::Value) {
    // The value is text: it ends at a zero byte.
    protectedParameter.assign(line.c_str());
  } else if (result == LineRead::TooLong) {
    writeReply(outputHandle,
               "PARMLONG: Protected parameter longer than 254 characters.  "
               "Earlier value kept.\r\n");
  }
}

}  // namespace interpreter
