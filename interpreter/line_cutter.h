// Cutting command lines out of the blocks read from the channel.
//
//   LineCutter cutter(ChannelKind::File);
//   cutter.supply(block, count);             // count 0: end of input
//   while (cutter.cut(line) == LineCutter::Step::NeedBlock) { ...read...; cutter.supply(...); }
//
// A line ends at CR LF (also when CR and LF arrive in two blocks, except on a pipe), at a lone
// LF in a file or byte pipe (the line end of Linux editors and tools), at the end of a pipe
// message, at the end of input, or after 254 characters, in which case the bytes that follow
// begin the next line. Nothing else is special: a lone CR, a lone LF from the keyboard or in a
// pipe message, a zero byte or Ctrl+Z are ordinary characters. No I/O happens here.
#pragma once

#include <cstdint>

#include "interpreter/channel_kind.h"
#include "interpreter/interpreter_state.h"

namespace interpreter {

inline constexpr std::uint16_t kBlockSize = 512;

class LineCutter {
 public:
  enum class Step { NeedBlock, LineComplete };

  explicit LineCutter(ChannelKind channelKind) : channelKind_(channelKind) {}

  // The next block (a message on a pipe); 0 bytes is the end of input.
  void supply(const char* bytes, std::uint16_t count);

  // Goes on with line; LineComplete when it is whole.
  Step cut(CommandLine& line);

  // The line just completed is the last one.
  bool endOfInput() const { return endOfInput_; }

 private:
  ChannelKind channelKind_;
  char readBuffer_[kBlockSize] = {};
  std::uint16_t readCount_ = 0;
  std::uint16_t readIndex_ = 0;
  bool messageUsedUp_ = false;
  bool pendingCr_ = false;  // a CR ended the last block; the next byte decides
  bool endOfInput_ = false;
};

}  // namespace interpreter
