#include "term/key_map.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "term/key_help.h"

namespace term {
namespace {

using tn3270::Key;

KeyInput fn(int code) {
  return KeyInput{true, static_cast<uint32_t>(code)};
}
KeyInput ch(uint32_t c) {
  return KeyInput{false, c};
}
Action host(Key k) {
  return Action{ActionKind::Host, k, 0};
}
Action local(ActionKind kind) {
  return Action{kind, Key::Enter, 0};
}

constexpr uint32_t kCtrlA = 0x01, kEsc = 0x1B;

TEST(KeyMap, KeysAloneAsC3270Has) {
  struct Case {
    KeyInput input;
    Action expected;
  } cases[] = {
      {fn(KEY_F(1)), host(Key::PF1)},
      {fn(KEY_F(12)), host(Key::PF12)},
      {fn(KEY_F(13)), host(Key::PF13)},
      {fn(KEY_F(24)), host(Key::PF24)},
      {ch('\r'), host(Key::Enter)},
      {fn(KEY_ENTER), host(Key::Enter)},
      {ch(0x03), host(Key::Clear)},
      {ch(0x12), host(Key::Reset)},
      {ch('\t'), host(Key::Tab)},
      {fn(KEY_BTAB), host(Key::BackTab)},
      {fn(KEY_HOME), host(Key::Home)},
      {fn(KEY_END), host(Key::End)},
      {ch('\n'), host(Key::NewLine)},
      {fn(KEY_IC), host(Key::InsertToggle)},
      {fn(KEY_DC), host(Key::Delete)},
      {fn(KEY_BACKSPACE), host(Key::Backspace)},
      {ch(0x7F), host(Key::Backspace)},
      {fn(KEY_LEFT), host(Key::Left)},
      {fn(KEY_RIGHT), host(Key::Right)},
      {fn(KEY_UP), host(Key::Up)},
      {fn(KEY_DOWN), host(Key::Down)},
      {fn(KEY_PPAGE), host(Key::PF7)},
      {fn(KEY_NPAGE), host(Key::PF8)},
      {ch(0x0C), local(ActionKind::Redraw)},
      {ch('a'), Action{ActionKind::Type, Key::Enter, U'a'}},
      {ch(0xE4), Action{ActionKind::Type, Key::Enter, U'\u00e4'}},
      {ch('1'), Action{ActionKind::Type, Key::Enter, U'1'}},
      {ch(0x02), Action{}},
      {ch(0x85), Action{}},
      {fn(KEY_F(30)), Action{}},
  };
  for (const Case& c : cases) {
    KeyReader reader;
    EXPECT_EQ(reader.read(c.input), c.expected) << c.input.function << " " << c.input.code;
    EXPECT_FALSE(reader.prefixPending());
  }
}

TEST(KeyMap, KeysAfterThePrefix) {
  struct Case {
    KeyInput input;
    Action expected;
  } cases[] = {
      {fn(KEY_F(1)), host(Key::PF13)},
      {fn(KEY_F(12)), host(Key::PF24)},
      {ch('1'), host(Key::PA1)},
      {ch('2'), host(Key::PA2)},
      {ch('3'), host(Key::PA3)},
      {ch('a'), host(Key::Attn)},
      {ch('s'), host(Key::SysReq)},
      {ch('c'), host(Key::Clear)},
      {ch('r'), host(Key::Reset)},
      {fn(KEY_END), host(Key::EraseEof)},
      {ch('e'), host(Key::EraseEof)},
      {fn(KEY_DC), host(Key::EraseInput)},
      {ch('i'), host(Key::EraseInput)},
      {ch('n'), host(Key::InsertToggle)},
      {ch('d'), host(Key::Dup)},
      {ch('f'), host(Key::FieldMark)},
      {ch('?'), local(ActionKind::Help)},
      {ch('h'), local(ActionKind::Help)},
      {ch('w'), local(ActionKind::WriteScreen)},
      {ch('q'), local(ActionKind::Quit)},
      {ch('t'), local(ActionKind::TakeOver)},
      {ch('g'), local(ActionKind::HandBack)},
      // A key with no prefixed meaning, the prefix itself too, only cancels the prefix.
      {ch('z'), Action{}},
      {ch(kCtrlA), Action{}},
      {fn(KEY_LEFT), Action{}},
  };
  for (uint32_t prefix : {kCtrlA, kEsc}) {
    for (const Case& c : cases) {
      KeyReader reader;
      EXPECT_EQ(reader.read(ch(prefix)), local(ActionKind::Prefix));
      EXPECT_TRUE(reader.prefixPending());
      EXPECT_EQ(reader.read(c.input), c.expected) << prefix << " then " << c.input.code;
      EXPECT_FALSE(reader.prefixPending());
      // The key after is read without the prefix again.
      EXPECT_EQ(reader.read(fn(KEY_F(1))), host(Key::PF1));
    }
  }
}

TEST(KeyMap, NoRowIsHiddenBehindAnEarlierOne) {
  std::span<const KeyBinding> table = keyBindings();
  for (size_t i = 0; i < table.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      bool sameKey = table[i].prefixed == table[j].prefixed &&
                     table[i].input.function == table[j].input.function &&
                     table[i].input.code == table[j].input.code;
      EXPECT_FALSE(sameKey) << table[i].label << " is bound twice";
    }
  }
}

TEST(KeyHelp, FoldsNumberedRunsAndNamesThePrefix) {
  std::vector<HelpEntry> help = keyHelp();
  auto has = [&](const HelpEntry& e) {
    return std::find(help.begin(), help.end(), e) != help.end();
  };
  EXPECT_TRUE(has({"F1..F12", "PF1..PF12"}));
  EXPECT_TRUE(has({"^a F1..F12", "PF13..PF24"}));
  EXPECT_TRUE(has({"S-F1..S-F12", "PF13..PF24"}));
  EXPECT_TRUE(has({"^a 1..3", "PA1..PA3"}));
  EXPECT_TRUE(has({"^c", "Clear"}));
  EXPECT_TRUE(has({"^a q", "quit (a shared session runs on)"}));
  EXPECT_TRUE(has({"^a x", "close the session and quit"}));
  // The same key and meaning twice (two codes for Backspace) is listed once.
  EXPECT_EQ(std::count(help.begin(), help.end(), HelpEntry{"Backspace", "cursor left"}), 1);
  // Everything fits the help screen of a 24x80 terminal: two columns of 22 lines.
  EXPECT_LE(help.size(), 44u);
}

}  // namespace
}  // namespace term
