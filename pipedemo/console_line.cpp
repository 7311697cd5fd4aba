/*
 * Cuts a byte stream into lines through a 512-byte block that persists between calls, so bytes
 * read past one line feed wait for the next call.
 */
#include "pipedemo/console_line.h"

#include "platform/file_services.h"

namespace pipedemo {

bool ConsoleLineReader::fill() {
  std::uint16_t got = 0;
  if (platform::DosRead(handle_, block_, sizeof block_, &got) != platform::kNoError || got == 0)
    return false;
  begin_ = 0;
  end_ = got;
  return true;
}

LineResult ConsoleLineReader::next(char* buffer, std::size_t capacity, std::size_t* length) {
  std::size_t n = 0;
  bool readAny = false;
  bool tooLong = false;
  bool pendingCr = false;  // a CR is part of the line unless a LF follows it
  auto append = [&](char c) {
    // One byte is held back for the zero byte: capacity 4 stores at most 3 characters, and the
    // rest of the line is read but dropped.
    if (n + 1 < capacity) {
      buffer[n++] = c;
    } else {
      tooLong = true;
    }
  };
  for (;;) {
    if (begin_ == end_ && !fill()) break;
    readAny = true;
    const char c = block_[begin_++];
    if (c == '\n') {
      pendingCr = false;
      break;
    }
    // Another byte followed the held CR, so it was data: "a", CR, CR, LF gives "a" and one CR.
    if (pendingCr) append('\r');
    pendingCr = c == '\r';
    if (!pendingCr) append(c);
  }
  if (pendingCr) append('\r');
  if (!readAny) return LineResult::End;
  buffer[n] = '\0';
  *length = n;
  return tooLong ? LineResult::TooLong : LineResult::Line;
}

}  // namespace pipedemo
