// Console lines from standard input, read as text: characters up to the next line feed, which
// is dropped, and a carriage return just before it is dropped too.
//
//   pipedemo::ConsoleLineReader reader(platform::kStandardInput);
//   while (reader.next(buffer, 4096, &length) == pipedemo::LineResult::Line) ...
#pragma once

#include "platform/handles.h"

#include <cstddef>

namespace pipedemo {

enum class LineResult {
  Line,     // a line, zero-terminated in the buffer
  TooLong,  // the line did not fit with its zero byte; it has been skipped whole
  End,      // end of input with nothing read
};

class ConsoleLineReader {
 public:
  explicit ConsoleLineReader(platform::Handle handle) : handle_(handle) {}

  // The next line into buffer (capacity bytes, the zero byte included).
  LineResult next(char* buffer, std::size_t capacity, std::size_t* length);

 private:
  bool fill();  // false at the end of input or on a read failure

  platform::Handle handle_;
  char block_[512] = {};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace pipedemo
