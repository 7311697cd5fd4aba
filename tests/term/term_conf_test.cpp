#include "term/term_conf.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace term {
namespace {

using tn3270::Key;

Action host(Key k) {
  return Action{ActionKind::Host, k, 0};
}

// What the table makes of a key: alone, or after Ctrl-a.
Action read(const TermSettings& s, std::vector<KeyInput> keys) {
  KeyReader reader(s.keys);
  Action a;
  for (KeyInput k : keys) a = reader.read(k);
  return a;
}

constexpr KeyInput kCtrlA{false, 0x01};

TEST(TermConf, NothingWrittenIsTheDefaults) {
  for (const char* text : {"", "\n\n", "# only a comment\n   # and another\n"}) {
    TermConf conf = parseTermConf(text, "/home/u");
    EXPECT_TRUE(conf.errors.empty()) << text;
    EXPECT_EQ(conf.settings.keys, defaultKeyBindings());
    EXPECT_TRUE(conf.settings.typeahead);
    EXPECT_TRUE(conf.settings.pasteEnter);
    EXPECT_EQ(conf.settings.screenFile, "");  // ^a w asks
    EXPECT_EQ(conf.settings.colours, sameColours());
  }
}

TEST(TermConf, EverySettingApplies) {
  TermConf conf = parseTermConf(
      "key F5 = PF17\n"
      "  key ^a F5 = eraseinput   \n"
      "key ^u = None\n"
      "key Esc = Quit\n"
      "key Backspace = Left\n"
      "key ^a z = Help\n"
      "colour blue = turquoise\n"
      "color Red = magenta\n"
      "typeahead = off\n"
      "paste-enter = no\n"
      "screen-file = ~/screens/today.txt\r\n",
      "/home/u");
  EXPECT_EQ(conf.errors, std::vector<ConfError>{});
  const TermSettings& s = conf.settings;
  EXPECT_EQ(read(s, {{true, static_cast<uint32_t>(KEY_F(5))}}), host(Key::PF17));
  EXPECT_EQ(read(s, {kCtrlA, {true, static_cast<uint32_t>(KEY_F(5))}}), host(Key::EraseInput));
  EXPECT_EQ(read(s, {{false, 0x15}}), Action{});
  EXPECT_EQ(read(s, {{false, 0x1B}}), localAction(ActionKind::Quit));
  // A name for two codes binds both.
  EXPECT_EQ(read(s, {{false, 0x7F}}), host(Key::Left));
  EXPECT_EQ(read(s, {{true, static_cast<uint32_t>(KEY_BACKSPACE)}}), host(Key::Left));
  // A key the table did not have is added; the help names it with the action's meaning.
  EXPECT_EQ(read(s, {kCtrlA, {false, 'z'}}), localAction(ActionKind::Help));
  EXPECT_EQ(keyFor(s.keys, localAction(ActionKind::Help)), "^a ?");
  EXPECT_EQ(s.colours[static_cast<size_t>(Colour::Blue)], Colour::Turquoise);
  EXPECT_EQ(s.colours[static_cast<size_t>(Colour::Red)], Colour::Pink);
  EXPECT_EQ(s.colours[static_cast<size_t>(Colour::Green)], Colour::Green);
  EXPECT_FALSE(s.typeahead);
  EXPECT_FALSE(s.pasteEnter);
  EXPECT_EQ(s.screenFile, "/home/u/screens/today.txt");
  // The key table still binds each key once.
  for (size_t i = 0; i < s.keys.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      EXPECT_FALSE(s.keys[i].prefixed == s.keys[j].prefixed && s.keys[i].input == s.keys[j].input);
    }
  }
}

TEST(TermConf, BadLinesAreReportedByNumberAndChangeNothing) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"key F5 = PF99", "no action is named \"PF99\""},
      {"key Ctrl-x = Enter", "no key is named \"Ctrl-x\""},
      {"key ^b F5 = PF1", "\"^b\" is not a prefix key"},
      {"key = Enter", "\"key\" wants a key, or the prefix key and a key, before \"=\""},
      {"key F5 =", "\"key F5\" wants a value after \"=\""},
      {"colour mauve = red", "no colour is named \"mauve\""},
      {"colour blue = ", "\"colour blue\" wants a value after \"=\""},
      {"colour blue = sky", "no colour is named \"sky\""},
      {"typeahead = maybe", "\"typeahead\" is yes or no, not \"maybe\""},
      {"typeahead", "\"typeahead\" is no setting: a setting is NAME = VALUE"},
      {"speed = 9600", "unknown setting \"speed\""},
      {"= 9600", "a setting's name is missing before \"=\""},
      {"screen-file = ~/x", "\"~\" in a file name, and no home directory"},
  };
  for (const Case& c : cases) {
    // The bad line between two good ones: reported as line 3, and the others apply.
    const std::string text =
        std::string("# settings\ntypeahead = off\n") + c.line + "\nscreen-file = s.txt\n";
    TermConf conf = parseTermConf(text, "");
    EXPECT_EQ(conf.errors, (std::vector<ConfError>{{3, c.error}})) << c.line;
    EXPECT_EQ(conf.settings.keys, defaultKeyBindings()) << c.line;
    EXPECT_EQ(conf.settings.colours, sameColours()) << c.line;
    EXPECT_FALSE(conf.settings.typeahead);
    EXPECT_EQ(conf.settings.screenFile, "s.txt");
  }
}

}  // namespace
}  // namespace term
