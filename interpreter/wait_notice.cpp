#include "interpreter/wait_notice.h"

#include "platform/printable_text.h"

namespace interpreter {

namespace {

constexpr std::string_view kBefore = "waiting for \"";
constexpr std::string_view kAfter = "\" (Esc stops)";
constexpr std::string_view kCut = "...";

}  // namespace

std::string waitNotice(std::string_view waitString, std::size_t columns) {
  const std::size_t frame = kBefore.size() + kAfter.size();
  const std::size_t room = columns > frame + 1 ? columns - 1 - frame : 0;
  std::string shown(waitString);
  if (shown.size() > room) {
    shown.resize(room > kCut.size() ? room - kCut.size() : 0);
    shown += kCut;
  }
  return std::string(kBefore) + platform::printable(std::move(shown)) + std::string(kAfter);
}

}  // namespace interpreter
