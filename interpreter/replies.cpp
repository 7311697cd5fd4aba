/*
 * Builds reply texts and sends each to a handle or to the screen with a single write call, whose
 * result is not looked at.
 */
#include "interpreter/replies.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "interpreter/automation.h"
#include "platform/file_services.h"
#include "platform/screen.h"

namespace interpreter {

std::string formatText(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (size > 0) {
    // One byte more for the terminating zero, cut off again below: "%u" with 42 gives size 2, room
    // for 3, text of 2.
    text.resize(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(size));
  }
  va_end(again);
  return text;
}

void writeReply(platform::Handle handle, std::string_view text) {
  if (isRefusal(text)) markLineFailed();
  // Replies are bounded far below this (the report buffer is 4096 bytes).
  const auto length =
      static_cast<std::uint16_t>(text.size() > UINT16_MAX ? UINT16_MAX : text.size());
  platform::DosWrite(handle, text.data(), length, nullptr);
}

void writeScreen(std::string_view text) {
  const auto length =
      static_cast<std::uint16_t>(text.size() > UINT16_MAX ? UINT16_MAX : text.size());
  platform::VioWrtTTY(text.data(), length, platform::kVioHandle);
}

}  // namespace interpreter
