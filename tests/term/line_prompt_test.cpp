#include "term/line_prompt.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace term {
namespace {

KeyInput ch(uint32_t c) {
  return KeyInput{false, c};
}

TEST(LinePrompt, ALineOfTextIsEditedUntilEnterOrEsc) {
  LinePrompt ask = LinePrompt::text("append the screen to:", "s.txt");
  EXPECT_EQ(ask.shown(), "append the screen to: s.txt_");
  for (KeyInput k : {ch(0x7F), ch(0x08), KeyInput{true, KEY_BACKSPACE}})
    EXPECT_EQ(ask.key(k), PromptOutcome::Asking);
  EXPECT_EQ(ask.answer(), "s.");
  ask.key(ch(0x15));  // ^u
  EXPECT_EQ(ask.answer(), "");
  for (uint32_t c : {0x2Fu, 0x74u, 0xE4u, 0x1F600u, 0x01u, 0x9Bu}) ask.key(ch(c));
  ask.key(KeyInput{true, KEY_LEFT});
  ask.paste(U'x');
  EXPECT_EQ(ask.answer(), "/t\u00e4\U0001F600x");
  // Backspace takes back a whole character, however many bytes it has.
  ask.key(ch(0x7F));
  ask.key(ch(0x7F));
  EXPECT_EQ(ask.answer(), "/t\u00e4");
  EXPECT_EQ(ask.key(ch('\r')), PromptOutcome::Accepted);
  EXPECT_EQ(ask.key(KeyInput{true, KEY_ENTER}), PromptOutcome::Accepted);
  EXPECT_EQ(ask.key(ch(0x1B)), PromptOutcome::Cancelled);
  EXPECT_EQ(ask.key(ch(0x03)), PromptOutcome::Cancelled);
}

TEST(LinePrompt, AYesNoQuestionTakesYAndAnythingElseIsNo) {
  LinePrompt sure = LinePrompt::yesNo("close anyway? (y/n)");
  EXPECT_EQ(sure.shown(), "close anyway? (y/n)");
  EXPECT_EQ(sure.key(ch('y')), PromptOutcome::Accepted);
  EXPECT_EQ(sure.key(ch('Y')), PromptOutcome::Accepted);
  for (KeyInput k : {ch('n'), ch('\r'), ch(0x1B), KeyInput{true, KEY_F(1)}})
    EXPECT_EQ(sure.key(k), PromptOutcome::Cancelled);
  sure.paste(U'y');
  EXPECT_EQ(sure.answer(), "");
}

}  // namespace
}  // namespace term
