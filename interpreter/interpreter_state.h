// InterpreterState: TALVOR's state for one run of the command loop.
//
// The loop owns it; option commands receive it whole, the other parts of the interpreter only
// the fields they need. Texts hold at most kLineLimit characters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "interpreter/channel_kind.h"
#include "platform/handles.h"

namespace interpreter {

inline constexpr std::size_t kLineLimit = 254;

// A command line as cut from the channel: zero-terminated for the parts that read it as text,
// with its length kept because the line may hold zero bytes that the log must keep.
struct CommandLine {
  char text[kLineLimit + 1] = {};
  std::uint16_t length = 0;

  void clear() {
    for (char& c : text) c = '\0';
    length = 0;
  }
};

struct InterpreterState {
  platform::Handle inputHandle = platform::kStandardInput;
  platform::Handle outputHandle = platform::kStandardOutput;
  ChannelKind channelKind = ChannelKind::File;
  bool echoOn = false;
  bool autoWaitOn = false;
  bool loggingOn = false;
  std::FILE* logFile = nullptr;
  std::string logFileName;
  char delimiter = '"';
  std::string protectedParameter;
  CommandLine commandLine;
  std::int16_t lineStatus = 0;
};

}  // namespace interpreter
