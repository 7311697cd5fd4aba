// A question on the status line that takes the keys until it is answered: a line of text (a
// file name, offered with a first answer to take or change), or y/n.
//
//   LinePrompt ask = LinePrompt::text("write the screen to:", "talvor-screen.txt");
//   ask.key(KeyInput{false, '\r'});   // PromptOutcome::Accepted; ask.answer() is the name
//   LinePrompt sure = LinePrompt::yesNo("close session A? (y/n)");
//   sure.key(KeyInput{false, 'y'});   // Accepted; any other key: Cancelled
#pragma once

#include <string>

#include "term/key_map.h"

namespace term {

enum class PromptOutcome : uint8_t {
  Asking,     // the question stands
  Accepted,   // Enter (or y)
  Cancelled,  // Esc or ^c (or any key but y)
};

class LinePrompt {
 public:
  static LinePrompt text(std::string question, std::string answer);
  static LinePrompt yesNo(std::string question);

  // Printable characters are typed, Backspace takes the last one back, ^u empties the line.
  PromptOutcome key(KeyInput input);
  // A pasted character: typed into a line of text (a yes/no question takes no paste).
  void paste(char32_t c);
  // The question and the answer so far, with an underscore where the next character goes.
  std::string shown() const;
  const std::string& answer() const { return answer_; }

 private:
  LinePrompt(bool yesNo, std::string question, std::string answer)
      : yesNo_(yesNo), question_(std::move(question)), answer_(std::move(answer)) {}

  bool yesNo_;
  std::string question_;
  std::string answer_;  // UTF-8
};

}  // namespace term
