/*
 * Moves bytes from the current block into the caller's line until a line end, the length limit or
 * the end of the block. The position in the block and a CR awaiting its partner persist between
 * calls, so a line can span several blocks. After NeedBlock the caller supplies a block and passes
 * the same line again; after LineComplete it must clear the line before the next cut.
 */
#include "interpreter/line_cutter.h"

#include <cstring>

namespace interpreter {

namespace {

// Needs length below kLineLimit, so that the terminator lands at index 254 at the latest; cut
// tests this before each append.
void append(CommandLine& line, char byte) {
  line.text[line.length++] = byte;
  line.text[line.length] = '\0';
}

}  // namespace

void LineCutter::supply(const char* bytes, std::uint16_t count) {
  if (count == 0) {
    endOfInput_ = true;
    readCount_ = readIndex_ = 0;
    return;
  }
  if (count > kBlockSize) count = kBlockSize;
  std::memcpy(readBuffer_, bytes, count);
  readCount_ = count;
  readIndex_ = 0;
  messageUsedUp_ = false;
}

LineCutter::Step LineCutter::cut(CommandLine& line) {
  for (;;) {
    if (line.length >= kLineLimit) {
      // A pipe message of exactly 254 characters is one line, not that line and an
      // empty one: its end is used up together with its last character.
      if (channelKind_ == ChannelKind::Pipe && readIndex_ == readCount_ && readCount_ > 0) {
        messageUsedUp_ = true;
      }
      return Step::LineComplete;
    }
    // Settles a CR held back from the previous block: a LF now completes the line, while anything
    // else, or the end of input, makes the CR an ordinary character.
    if (pendingCr_ && (readIndex_ < readCount_ || endOfInput_)) {
      pendingCr_ = false;
      if (readIndex_ < readCount_ && readBuffer_[readIndex_] == '\n') {
        ++readIndex_;
        return Step::LineComplete;
      }
      append(line, '\r');
      continue;
    }
    if (readIndex_ < readCount_) {
      const char byte = readBuffer_[readIndex_];
      if (byte == '\r' && readIndex_ + 1 < readCount_ && readBuffer_[readIndex_ + 1] == '\n') {
        readIndex_ = static_cast<std::uint16_t>(readIndex_ + 2);
        return Step::LineComplete;
      }
      ++readIndex_;
      if (byte == '\n' && channelKind_ == ChannelKind::File) return Step::LineComplete;
      if (byte == '\r' && readIndex_ == readCount_ && channelKind_ != ChannelKind::Pipe) {
        pendingCr_ = true;
        return Step::NeedBlock;
      }
      append(line, byte);
      continue;
    }
    if (endOfInput_) return Step::LineComplete;
    // Requiring a block with bytes keeps the state before the first message from counting as an
    // empty line.
    if (channelKind_ == ChannelKind::Pipe && !messageUsedUp_ && readCount_ > 0) {
      messageUsedUp_ = true;
      return Step::LineComplete;
    }
    return Step::NeedBlock;
  }
}

}  // namespace interpreter
