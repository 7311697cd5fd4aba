#include "term/line_prompt.h"

#include <curses.h>

#include "platform/utf8.h"

namespace term {

namespace {

constexpr uint32_t kCtrlC = 0x03, kCtrlU = 0x15, kBackspace = 0x08, kEscape = 0x1B, kDelete = 0x7F;

bool is(KeyInput input, uint32_t code) {
  return !input.function && input.code == code;
}

}  // namespace

LinePrompt LinePrompt::text(std::string question, std::string answer) {
  return LinePrompt(false, std::move(question), std::move(answer));
}

LinePrompt LinePrompt::yesNo(std::string question) {
  return LinePrompt(true, std::move(question), {});
}

PromptOutcome LinePrompt::key(KeyInput input) {
  if (yesNo_) {
    return is(input, 'y') || is(input, 'Y') ? PromptOutcome::Accepted : PromptOutcome::Cancelled;
  }
  if (is(input, '\r') || is(input, '\n') || (input.function && input.code == KEY_ENTER))
    return PromptOutcome::Accepted;
  if (is(input, kEscape) || is(input, kCtrlC)) return PromptOutcome::Cancelled;
  if (is(input, kBackspace) || is(input, kDelete) ||
      (input.function && input.code == KEY_BACKSPACE)) {
    // Back over the last character's continuation bytes, then its first byte.
    while (!answer_.empty() && (static_cast<unsigned char>(answer_.back()) & 0xC0) == 0x80)
      answer_.pop_back();
    if (!answer_.empty()) answer_.pop_back();
  } else if (is(input, kCtrlU)) {
    answer_.clear();
  } else if (!input.function) {
    paste(static_cast<char32_t>(input.code));
  }
  return PromptOutcome::Asking;
}

void LinePrompt::paste(char32_t c) {
  if (!yesNo_ && typable(c)) platform::appendUtf8(answer_, c);
}

std::string LinePrompt::shown() const {
  return yesNo_ ? question_ : question_ + " " + answer_ + "_";
}

}  // namespace term
