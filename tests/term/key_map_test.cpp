#include "term/key_map.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "term/key_help.h"
#include "term/key_names.h"

namespace term {
namespace {

using tn3270::Key;

// The flag tells a curses function-key code from a character with the same number, so both parts
// are needed to identify a key.
KeyInput fn(int code) {
  return KeyInput{true, static_cast<uint32_t>(code)};
}
KeyInput ch(uint32_t c) {
  return KeyInput{false, c};
}
Action host(Key k) {
  return Action{ActionKind::Host, k, 0};
}
// Actions that are not meant for the host are expected to carry Key::Enter in the key field, as
// the Type rows below do too.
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
      // Backspace erases the character to the left, as c3270's default map has it.
      {fn(KEY_BACKSPACE), host(Key::DestructiveBackspace)},
      {ch(0x7F), host(Key::DestructiveBackspace)},
      {ch(0x08), host(Key::DestructiveBackspace)},
      {ch(0x04), host(Key::Dup)},
      {ch(0x06), host(Key::FieldMark)},
      {ch(0x15), host(Key::EraseField)},
      {fn(KEY_LEFT), host(Key::Left)},
      {fn(KEY_RIGHT), host(Key::Right)},
      {fn(KEY_UP), host(Key::Up)},
      {fn(KEY_DOWN), host(Key::Down)},
      // PgUp and PgDn scroll over the screens the host wrote over, as in c3270.
      {fn(KEY_PPAGE), local(ActionKind::ScrollBack)},
      {fn(KEY_NPAGE), local(ActionKind::ScrollForward)},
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
      {ch('u'), host(Key::EraseInput)},
      // c3270's ^a i turns insert mode on; Insert toggles it.
      {ch('i'), host(Key::Insert)},
      {ch('\t'), host(Key::BackTab)},
      {ch('l'), local(ActionKind::Redraw)},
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
      EXPECT_FALSE(sameKey) << keyLabel(table[i].input) << " is bound twice";
    }
  }
}

TEST(KeyHelp, FoldsNumberedRunsAndNamesThePrefix) {
  std::vector<HelpEntry> help = keyHelp();
  auto has = [&](const HelpEntry& e) {
    return std::find(help.begin(), help.end(), e) != help.end();
  };
  EXPECT_TRUE(has({"F1..F12", "PF1..PF12"}));
  // Keys that do the same share an entry.
  EXPECT_TRUE(has({"^a F1..F12, S-F1..S-F12", "PF13..PF24"}));
  EXPECT_TRUE(has({"^a 1..3", "PA1..PA3"}));
  EXPECT_TRUE(has({"^c, ^a c", "Clear"}));
  EXPECT_TRUE(has({"^a q", "quit (a shared session runs on)"}));
  EXPECT_TRUE(has({"^a x", "close the session and quit"}));
  // The same key and meaning twice (two codes for Backspace) is listed once.
  EXPECT_TRUE(has({"Backspace, ^h", "erase the character to the left"}));
}

TEST(KeyNames, LabelsAndNamesGoBothWays) {
  struct Case {
    const char* name;
    std::vector<KeyInput> inputs;
  } cases[] = {
      {"F1", {fn(KEY_F(1))}},
      {"S-F1", {fn(KEY_F(13))}},
      {"PgUp", {fn(KEY_PPAGE)}},
      {"Enter", {ch('\r')}},
      {"KP-Enter", {fn(KEY_ENTER)}},
      {"Tab", {ch('\t')}},
      {"Esc", {ch(kEsc)}},
      {"Backspace", {fn(KEY_BACKSPACE), ch(0x7F)}},
      {"^a", {ch(kCtrlA)}},
      {"^u", {ch(0x15)}},
      {"^]", {ch(0x1D)}},
      {"?", {ch('?')}},
      {"\u00e9", {ch(0xE9)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyNamed(c.name), c.inputs) << c.name;
    for (KeyInput input : c.inputs) EXPECT_EQ(keyLabel(input), c.name) << c.name;
  }
  // Names of keys are taken in any case; a character is itself.
  // F13 ... F24 are what terminals send for Shift-F1 ... Shift-F12.
  EXPECT_EQ(keyNamed("F24"), std::vector<KeyInput>{fn(KEY_F(24))});
  EXPECT_EQ(keyNamed("pgdn"), std::vector<KeyInput>{fn(KEY_NPAGE)});
  EXPECT_EQ(keyNamed("^U"), std::vector<KeyInput>{ch(0x15)});
  EXPECT_EQ(keyNamed("A"), std::vector<KeyInput>{ch('A')});
  for (const char* bad : {"", "F0", "F25", "S-F13", "^", "ab", "Ctrl-x", "\x80"}) {
    if (std::string_view(bad) == "^") continue;  // "^" is the caret key itself
    EXPECT_TRUE(keyNamed(bad).empty()) << bad;
  }
  EXPECT_EQ(keyNamed("^"), std::vector<KeyInput>{ch('^')});
}

TEST(KeyMap, ActionsByName) {
  EXPECT_EQ(actionNamed("PF13"), host(Key::PF13));
  EXPECT_EQ(actionNamed("eraseinput"), host(Key::EraseInput));
  EXPECT_EQ(actionNamed("Quit"), local(ActionKind::Quit));
  EXPECT_EQ(actionNamed("none"), Action{});
  EXPECT_EQ(actionNamed("PF25"), std::nullopt);
  EXPECT_STREQ(meaningOf(host(Key::EraseInput)), "Erase Input");
  EXPECT_STREQ(meaningOf(host(Key::WordDelete)), "WordDelete");
  const std::span<const KeyBinding> table = keyBindings();
  EXPECT_EQ(prefixKey(table), "^a");
  EXPECT_EQ(keyFor(table, local(ActionKind::Help)), "^a ?");
  EXPECT_EQ(keyFor(table, host(Key::Reset)), "^r");
  EXPECT_EQ(keyFor(table, host(Key::WordDelete)), "");
}

}  // namespace
}  // namespace term
